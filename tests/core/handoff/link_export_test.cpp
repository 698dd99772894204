#include "core/handoff/link_export.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <fstream>
#include <string>
#include <vector>

#include "core/handoff/program_run.h"
#include "tests/support/export_readers.h"
#include "tests/support/loopback_server.h"

namespace lumvar::handoff {
namespace {

const std::vector<std::string> kLinks = {
    "http://127.0.0.1/a b.mkv",
    "thunder://QUFodHRwOi8vMTI3LjAuMC4xL7Xn07AubWt2Wlo=",
    "http://127.0.0.1/x\r\nfile:///etc/passwd",
    "thunder://QUFmaWxlOi8vL2V0Yy9wYXNzd2RaWg==",  // wraps file:///etc/passwd
    "thunder://QUFaWg==",                          // does not decode
    " dir=/tmp",
    "ed2k://|file|\xB5\xE7.mkv|1|ABC|/",
};

TEST(DownloadList, OneAllowedLinkPerLineByteForByte) {
    const DownloadList list = downloadListOf(kLinks, ListedAddress::AsWritten);
    // A wrapper goes as it is only when what it carries may go too.
    EXPECT_EQ(list.text,
              "http://127.0.0.1/a b.mkv\n"
              "thunder://QUFodHRwOi8vMTI3LjAuMC4xL7Xn07AubWt2Wlo=\n"
              "ed2k://|file|\xB5\xE7.mkv|1|ABC|/\n");
    ASSERT_EQ(list.refused.size(), 4U);
    EXPECT_EQ(list.refused[0].link, kLinks[2]);
    EXPECT_EQ(list.refused[0].reason, "holds a control byte");
    EXPECT_EQ(list.refused[1].reason, "real address not a download scheme");
    EXPECT_EQ(list.refused[2].reason, "the wrapper link does not decode");
    EXPECT_EQ(list.refused[3].link, kLinks[5]);
}

TEST(DownloadList, RealAddressesReplaceWrappersAndFaceTheAllowlist) {
    const DownloadList list = downloadListOf(kLinks, ListedAddress::Real);
    EXPECT_EQ(list.text,
              "http://127.0.0.1/a b.mkv\n"
              "http://127.0.0.1/\xB5\xE7\xD3\xB0.mkv\n"
              "ed2k://|file|\xB5\xE7.mkv|1|ABC|/\n");
    ASSERT_EQ(list.refused.size(), 4U);
    EXPECT_EQ(list.refused[1].link, kLinks[3]);
    EXPECT_EQ(list.refused[1].reason, "real address not a download scheme");
    EXPECT_TRUE(downloadListOf({}, ListedAddress::Real).text.empty());
}

}  // namespace
}  // namespace lumvar::handoff

// --- exportLinks: each format read back by the program that reads it ---

namespace lumvar::handoff {
namespace {

namespace fs = std::filesystem;

std::string base64Of(std::string_view bytes) {
    static constexpr std::string_view kDigits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        unsigned group = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 2]);
        out += kDigits[(group >> 18) & 63];
        out += kDigits[(group >> 12) & 63];
        out += i + 1 < bytes.size() ? kDigits[(group >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kDigits[group & 63] : '=';
    }
    return out;
}

const std::string kFilm = "\xB5\xE7\xD3\xB0";  // 电影, GBK
const std::string kFilmUtf8 = "\xE7\x94\xB5\xE5\xBD\xB1";

TEST(SafeFileName, ATitleBecomesANameNoDownloaderMisreads) {
    struct Case {
        std::string title, address, name;
    } cases[] = {
        {kFilm + " 1080p", "http://h/x/a.mkv", kFilmUtf8 + " 1080p.mkv"},
        {kFilm + ".MKV", "http://h/a.mkv?x=1", kFilmUtf8 + ".MKV"},  // extension there already
        {"../../.bashrc", "http://h/b.mp4", "_.._.bashrc.mp4"},      // no '/', no leading dot
        {"--help", "ftp://h/c", "help"},                             // no leading dash
        {" .-x\x01y\\z. ", "http://h/", "x_y_z"},
        {"", "http://h/dir/name.iso", "name.iso"},  // no title: the address's
        {"...", "magnet:?xt=urn:btih:00", "download"},
        {std::string(300, 'a'), "http://h/a.mkv", std::string(196, 'a') + ".mkv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(safeFileName(c.title, c.address), c.name);
    }
    // A cut never splits a character: 150 two-byte GBK characters are 450
    // UTF-8 bytes, cut to 66 whole characters.
    std::string longTitle;
    for (int i = 0; i < 75; ++i) longTitle += kFilm;
    const std::string name = safeFileName(longTitle, "http://h/a");
    EXPECT_EQ(name.size(), 198u);
    EXPECT_EQ(name.substr(192), kFilmUtf8);
}

bool isUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80         ? 1
                                   : (lead >> 5) == 6  ? 2
                                   : (lead >> 4) == 14 ? 3
                                   : (lead >> 3) == 30 ? 4
                                                       : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}

// Whatever bytes a page puts in a title or an address, the name keeps every
// rule: UTF-8, no '/', no control byte, no leading dot, dash or blank, never
// empty, never over the cap.
TEST(SafeFileName, AnyBytesGiveANameThatKeepsTheRules) {
    std::mt19937 random(21);
    const std::string pieces[] = {"/",
                                  "\\",
                                  ".",
                                  "-",
                                  " ",
                                  "\x01",
                                  "\x7f",
                                  "\n",
                                  kFilm,
                                  "\xB5",
                                  "\x80",
                                  "\xFF\xFF",
                                  "a",
                                  ".mkv",
                                  std::string(120, 'x'),
                                  std::string(1, '\0')};
    for (int round = 0; round < 3000; ++round) {
        std::string title, address = "http://h/";
        for (int n = static_cast<int>(random() % 12); n > 0; --n)
            title += pieces[random() % std::size(pieces)];
        for (int n = static_cast<int>(random() % 4); n > 0; --n)
            address += pieces[random() % std::size(pieces)];
        const std::string name = safeFileName(title, address);
        SCOPED_TRACE(::testing::PrintToString(title) + " " + ::testing::PrintToString(address));
        ASSERT_TRUE(isUtf8(name)) << ::testing::PrintToString(name);
        ASSERT_FALSE(name.empty());
        ASSERT_LE(name.size(), kMaxFileNameBytes);
        ASSERT_EQ(name.find('/'), std::string::npos);
        ASSERT_TRUE(std::none_of(name.begin(), name.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }));
        ASSERT_TRUE(name.front() != '.' && name.front() != '-' && name.front() != ' ') << name;
    }
}

// Links served on loopback, so the readers that fetch (aria2c's dry run) stay
// on this machine.
class ExportFormats : public ::testing::Test {
protected:
    ExportFormats() {
        char pattern[] = "/tmp/lumvar_export_XXXXXX";
        m_dir = ::mkdtemp(pattern);
        for (const char* path : {"/a.mkv", "/b.mp4", "/c.mkv"}) server.serve(path, "film");
        a = server.url("/a.mkv");
        thunder = "thunder://" + base64Of("AA" + server.url("/c.mkv") + "ZZ");
        m_texts = {
            {kFilm + " A", a},
            {"../../.bashrc", server.url("/b.mp4")},
            {"-rf", thunder},
            {kFilm + " A", a + "?again=1&x=<y>"},  // same name: made unique
            {"magnet", "magnet:?xt=urn:btih:5BB6A28FE4763F2D40344A8DAA7ABE8ABB705875&dn=m"},
            {"ed2k", "ed2k://|file|e.mkv|1|5BB6A28FE4763F2D40344A8DAA7ABE8A|/"},
            {"file", "file:///etc/passwd"},
        };
        const int numbers[] = {1, 2, 3, 5, 6, 7, 8};
        for (std::size_t i = 0; i < m_texts.size(); ++i) {
            links.push_back({numbers[i], m_texts[i].first, m_texts[i].second});
        }
    }
    ~ExportFormats() override { fs::remove_all(m_dir); }

    std::string write(const std::string& name, const std::string& text) {
        const std::string path = m_dir + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Runs a reader to its end; its standard output.
    static std::string read(const std::vector<std::string>& argv) { return testing::readerOutput(argv); }
    // aria2c on loopback only, checking what it would fetch and where.
    std::string aria2DryRun(const std::string& option) {
        return testing::aria2DryRun(option, m_dir + "/out");
    }
    static std::vector<std::string> refusedIndexes(const ExportedLinks& exported) {
        std::vector<std::string> out;
        for (const RefusedLink& refused : exported.refused)
            out.push_back(std::to_string(refused.index) + " " + refused.reason);
        return out;
    }

    testing::LoopbackServer server;
    std::string a, thunder;
    std::vector<std::pair<std::string, std::string>> m_texts;  // what `links` views
    std::vector<ExportLink> links;
    std::string m_dir;
};

TEST_F(ExportFormats, Aria2InputFileNamesEveryHttpDownloadAfterItsTitle) {
    const ExportedLinks exported = exportLinks(links, ExportFormat::Aria2);
    EXPECT_EQ(exported.text, a + "\n  out=" + kFilmUtf8 + " A.mkv\n" + server.url("/b.mp4") +
                                 "\n  out=_.._.bashrc.mp4\n" + server.url("/c.mkv") + "\n  out=rf.mkv\n" + a +
                                 "?again=1&x=<y>\n  out=" + kFilmUtf8 + " A (2).mkv\n" +
                                 "magnet:?xt=urn:btih:5BB6A28FE4763F2D40344A8DAA7ABE8ABB705875&dn=m\n");
    EXPECT_EQ(refusedIndexes(exported),
              (std::vector<std::string>{"5 aria2 does not handle ed2k:// links", "6 not a download scheme"}));
    // A dry run cancels torrents as an error, so aria2c reads the http part:
    // every file checked on the server, under its name.
    links.erase(links.begin() + 4);
    const std::string results =
        aria2DryRun("--input-file=" + write("links.txt", exportLinks(links, ExportFormat::Aria2).text));
    for (const std::string& name : std::vector<std::string>{kFilmUtf8 + " A.mkv", "_.._.bashrc.mp4", "rf.mkv",
                                                            kFilmUtf8 + " A (2).mkv"}) {
        EXPECT_TRUE(testing::aria2CheckedOk(results, m_dir + "/out/" + name)) << name << "\n" << results;
    }
    EXPECT_EQ(results.find("|ERR |"), std::string::npos) << results;
}

TEST_F(ExportFormats, MetalinkOfTheHttpAndFtpLinksReadsBackAsWritten) {
    const ExportedLinks exported = exportLinks(links, ExportFormat::Metalink);
    EXPECT_EQ(refusedIndexes(exported),
              (std::vector<std::string>{"4 not an http or ftp link", "5 not an http or ftp link",
                                        "6 not a download scheme"}));
    const std::string path = write("links.meta4", exported.text);
    // The RFC's structure, by an XML parser: the namespace, one name and at
    // least one url per file, names unique.
    const std::string script =
        "import sys, xml.etree.ElementTree as T\n"
        "ns = '{urn:ietf:params:xml:ns:metalink}'\n"
        "root = T.parse(sys.argv[1]).getroot()\n"
        "assert root.tag == ns + 'metalink', root.tag\n"
        "names = []\n"
        "for f in root.findall(ns + 'file'):\n"
        "    urls = [u.text for u in f.findall(ns + 'url')]\n"
        "    assert f.get('name') and urls\n"
        "    names.append(f.get('name'))\n"
        "    print(f.get('name') + '\\t' + '\\t'.join(urls))\n"
        "assert len(set(names)) == len(names)\n";
    EXPECT_EQ(read({"python3", "-c", script, path}), kFilmUtf8 + " A.mkv\t" + a + "\n" + "_.._.bashrc.mp4\t" +
                                                         server.url("/b.mp4") + "\n" + "rf.mkv\t" +
                                                         server.url("/c.mkv") + "\n" + kFilmUtf8 +
                                                         " A (2).mkv\t" + a + "?again=1&x=<y>\n");
    const std::string results = aria2DryRun("--metalink-file=" + path);
    for (const std::string& name :
         std::vector<std::string>{kFilmUtf8 + " A.mkv", "_.._.bashrc.mp4", "rf.mkv"}) {
        EXPECT_NE(results.find("|" + m_dir + "/out/" + name + "\n"), std::string::npos) << name << "\n"
                                                                                        << results;
    }
    EXPECT_TRUE(exportLinks({links[4], links[5]}, ExportFormat::Metalink).text.empty());
}

TEST_F(ExportFormats, JsonAndListReadBackByJqAndLineByLine) {
    const ExportedLinks json = exportLinks(links, ExportFormat::Json);
    EXPECT_EQ(json.written, 6);
    EXPECT_EQ(read({"jq", "-r", ".count, (.links[] | [.number, .title, .name, .address, .link] | @tsv)",
                    write("links.json", json.text)}),
              "6\n"
              "1\t" +
                  kFilmUtf8 + " A\t" + kFilmUtf8 + " A.mkv\t" + a + "\t" + a + "\n" +
                  "2\t../../.bashrc\t_.._.bashrc.mp4\t" + server.url("/b.mp4") + "\t" + server.url("/b.mp4") +
                  "\n" + "3\t-rf\trf.mkv\t" + server.url("/c.mkv") + "\t" + thunder + "\n" + "5\t" +
                  kFilmUtf8 + " A\t" + kFilmUtf8 + " A (2).mkv\t" + a + "?again=1&x=<y>\t" + a +
                  "?again=1&x=<y>\n" +
                  "6\tmagnet\tmagnet\tmagnet:?xt=urn:btih:5BB6A28FE4763F2D40344A8DAA7ABE8ABB705875&dn=m\t"
                  "magnet:?xt=urn:btih:5BB6A28FE4763F2D40344A8DAA7ABE8ABB705875&dn=m\n"
                  "7\ted2k\ted2k\ted2k://|file|e.mkv|1|5BB6A28FE4763F2D40344A8DAA7ABE8A|/\t"
                  "ed2k://|file|e.mkv|1|5BB6A28FE4763F2D40344A8DAA7ABE8A|/\n");
    EXPECT_EQ(read({"jq", "-c", ".", write("none.json", exportLinks({}, ExportFormat::Json).text)}),
              "{\"count\":0,\"links\":[]}\n");

    EXPECT_EQ(exportLinks(links, ExportFormat::List).text,
              a + "\n" + server.url("/b.mp4") + "\n" + thunder + "\n" + a + "?again=1&x=<y>\n" +
                  m_texts[4].second + "\n" + m_texts[5].second + "\n");
    const std::string real = exportLinks(links, ExportFormat::List, true).text;
    EXPECT_NE(real.find("\n" + server.url("/c.mkv") + "\n"), std::string::npos) << real;
    EXPECT_EQ(real.find("thunder:"), std::string::npos);
}

}  // namespace
}  // namespace lumvar::handoff
