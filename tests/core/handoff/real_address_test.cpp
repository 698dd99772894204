#include "core/handoff/real_address.h"

#include <gtest/gtest.h>

#include <string>

namespace lumvar::handoff {
namespace {

using Kind = RealAddress::Kind;

// Payloads written out by hand from the wrapper formats, so the decoder is
// checked against text it did not produce.
TEST(RealAddress, WrappersDecodeToTheAddressTheyCarry) {
    struct Case {
        std::string link;
        std::string address;
    } cases[] = {
        {"thunder://QUFodHRwOi8vMTI3LjAuMC4xL2EubWt2Wlo=", "http://127.0.0.1/a.mkv"},
        {"THUNDER://QUFodHRwOi8vMTI3LjAuMC4xL2EubWt2Wlo", "http://127.0.0.1/a.mkv"},  // no padding
        {" \t thunder://QUFodHRwOi8vMTI3LjAuMC4xL2EubWt2Wlo=\r\n", "http://127.0.0.1/a.mkv"},
        // GBK bytes inside stay GBK bytes.
        {"thunder://QUFodHRwOi8vMTI3LjAuMC4xL7Xn07AubWt2Wlo=", "http://127.0.0.1/\xB5\xE7\xD3\xB0.mkv"},
        // Standard and URL-safe alphabets, padded or not.
        {"thunder://QUFodHRwOi8vMTI3LjAuMC4xL8/Cz8LPwi5ta3ZaWg==",
         "http://127.0.0.1/\xCF\xC2\xCF\xC2\xCF\xC2.mkv"},
        {"thunder://QUFodHRwOi8vMTI3LjAuMC4xL8_Cz8LPwi5ta3ZaWg",
         "http://127.0.0.1/\xCF\xC2\xCF\xC2\xCF\xC2.mkv"},
        {"Flashget://W0ZMQVNIR0VUXWZ0cDovLzEyNy4wLjAuMS9iLnJtdmJbRkxBU0hHRVRd", "ftp://127.0.0.1/b.rmvb"},
        {"flashget://W0ZMQVNIR0VUXWZ0cDovLzEyNy4wLjAuMS9iLnJtdmJbRkxBU0hHRVRd&abc=1&x",
         "ftp://127.0.0.1/b.rmvb"},
        {"qqdl://bWFnbmV0Oj94dD11cm46YnRpaDowMTIzNDU2Nzg5YWJjZGVmMDEyMzQ1Njc4OWFiY2RlZjAxMjM0NTY3",
         "magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567"},
        {"qqdl://aHR0cDovLzEyNy4wLjAuMS9j", "http://127.0.0.1/c"},
        // A wrapper inside a wrapper is unwrapped to the end.
        {"thunder://QUFxcWRsOi8vYUhSMGNEb3ZMekV5Tnk0d0xqQXVNUzl1Wlo=", "http://127.0.0.1/n"},
        {"qqdl://"
         "cXFkbDovL2NYRmtiRG92TDJOWVJtdGlSRzkyVERKR1NWVnFRbXBTUnpreVZFaHdSbVZWTlRWT1NHUk5ZV3RHTVZSV1RUVmhNWEJ"
         "ZVm01alBRPT0=",
         "http://127.0.0.1/deep"},  // four levels
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        const RealAddress real = realAddressOf(c.link);
        EXPECT_EQ(real.kind, Kind::Decoded);
        EXPECT_EQ(real.address, c.address);
    }
}

TEST(RealAddress, WhatDoesNotDecodeStaysAsItIs) {
    const std::string tooLong = "qqdl://" + std::string((kMaxRealAddressBytes + 3) / 3 * 4, 'Q');
    const std::string cases[] = {
        "thunder://",
        "thunder://QUFodHRwOi8vMTI3LjAuMC4xL2EubWt2Wlo=extra",  // junk after the padding
        "thunder://QUFodHRwOi8vMTI3LjAu MC4xL2EubWt2Wlo=",      // space inside
        "thunder://QUFodHRwOi8vMTI3LjAuMC4xL2EubWt2Wlo===",     // three pads
        "thunder://QUFodHRwOi8vMTI3LjAuMC4xL2EubWt2Wl=",        // padding that ends no quad
        "thunder://Q",                                          // a lone digit
        "thunder://aHR0cDovLzEyNy4wLjAuMS9hLm1rdg==",           // no AA ... ZZ
        "thunder://QUFaWg==",                                   // AA ZZ around nothing
        "thunder://QUFodHRwOi8vaC8KeFpa",                       // LF in the address
        "flashget://QUFodHRwOi8vMTI3LjAuMC4xL2EubWt2Wlo=",      // thunder marks in flashget
        "qqdl://"
        "cXFkbDovL2NYRmtiRG92TDJOWVJtdGlSRzkyVERKT1dWSnRkR2xTUnpreVZFUktSMU5XVm5GUmJYQlRVbnByZVZaRmFIZFNiVlpX"
        "VGxSV1QxTkhVazVaVjNSSFRWWlNWMVJVVm1oTldFSlpWbTAxYWxCUlBUMD0=",  // five levels
        tooLong,
    };
    for (const std::string& link : cases) {
        SCOPED_TRACE(link.substr(0, 80));
        const RealAddress real = realAddressOf(link);
        EXPECT_EQ(real.kind, Kind::Undecodable);
        EXPECT_EQ(real.address, link);
    }
}

TEST(RealAddress, OtherLinksArePlainAndUntouched) {
    for (const std::string link :
         {"http://127.0.0.1/a", " magnet:?xt=urn:btih:abc ", "thunder:/QUFa", "qqdl:x", ""}) {
        const RealAddress real = realAddressOf(link);
        EXPECT_EQ(real.kind, Kind::Plain) << link;
        EXPECT_EQ(real.address, link);
    }
}

}  // namespace
}  // namespace lumvar::handoff
