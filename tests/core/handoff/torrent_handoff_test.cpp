// The torrent clients as hand-off targets, against a real transmission-daemon
// and a real qbittorrent-nox on loopback, and the routing of links by kind.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/handoff/handoff_dispatch.h"
#include "core/handoff/handoff_routes.h"
#include "core/net/torrent_clients.h"
#include "tests/support/aria2_process.h"
#include "tests/support/loopback_server.h"
#include "tests/support/torrent_client_process.h"

namespace lumvar::handoff {
namespace {

using Outcome = HandoffResult::Outcome;
using testing::TorrentClientProcess;
using Client = TorrentClientProcess::Client;

// The magnet below spells this hash in upper case, while summaries and infoHashes() are compared
// with this lower-case form.
const std::string kHashA = "5bb6a28fe4763f2d40344a8daa7abe8abb705875";
const std::string kMagnetA = "magnet:?xt=urn:btih:5BB6A28FE4763F2D40344A8DAA7ABE8ABB705875&dn=a";
// thunder:// around magnet:?xt=urn:btih:5d61a2d48718a7e326d77e33cf4d9ae2b79af234
const std::string kHashB = "5d61a2d48718a7e326d77e33cf4d9ae2b79af234";
const std::string kThunderMagnetB =
    "thunder://QUFtYWduZXQ6P3h0PXVybjpidGloOjVkNjFhMmQ0ODcxOGE3ZTMyNmQ3N2UzM2NmNGQ5YWUyYjc5YWYyMzRaWg==";
const std::string kEd2k = "ed2k://|file|a.mkv|1|5BB6A28FE4763F2D40344A8DAA7ABE8A|/";

// Sets only the chosen client's address and login, and makes that client the mode. No route is
// added, so with these settings every link goes to that client whatever its kind.
HandoffSettings settingsFor(const TorrentClientProcess& client, Client kind) {
    HandoffSettings settings;
    if (kind == Client::Transmission) {
        settings.mode = HandoffMode::Transmission;
        settings.transmissionRpc = client.address();
        settings.transmissionUser = client.user();
        settings.transmissionPassword = client.password();
    } else {
        settings.mode = HandoffMode::Qbittorrent;
        settings.qbittorrentUrl = client.address();
        settings.qbittorrentUser = client.user();
        settings.qbittorrentPassword = client.password();
    }
    return settings;
}

// Replaces user and password of the client that settings.mode names, so the mode must be set
// first. With another mode than Transmission the qBittorrent fields are written.
void setPassword(HandoffSettings& settings, const std::string& user, const std::string& password) {
    (settings.mode == HandoffMode::Transmission ? settings.transmissionUser : settings.qbittorrentUser) =
        user;
    (settings.mode == HandoffMode::Transmission ? settings.transmissionPassword
                                                : settings.qbittorrentPassword) = password;
}

class TorrentClients : public ::testing::TestWithParam<Client> {};

// A magnet and the magnet inside a thunder:// link reach the client, which
// then holds their hashes; an ed2k link and a file: link never leave.
TEST_P(TorrentClients, TakeMagnetsAndTheMagnetsInsideWrapperLinks) {
    // Each test run starts a client of its own. The exact hash lists checked at the end rely on it
    // holding no torrents at the start.
    const TorrentClientProcess client(GetParam());
    const HandoffSettings settings = settingsFor(client, GetParam());
    const bool transmission = GetParam() == Client::Transmission;
    const std::string name = transmission ? "transmission" : "qbittorrent";

    const HandoffResult first = handOff(kMagnetA, settings);
    EXPECT_EQ(first.outcome, Outcome::HandedOn) << first.summary();
    // Only the Transmission summary carries the hash; for qBittorrent the text ends with the
    // client's name.
    EXPECT_EQ(first.summary(),
              transmission ? "handed to transmission (hash " + kHashA + ")" : "handed to qbittorrent");
    const HandoffResult wrapped = handOff(kThunderMagnetB, settings);
    EXPECT_EQ(wrapped.outcome, Outcome::HandedOn) << wrapped.summary();
    EXPECT_EQ(wrapped.sent, "magnet:?xt=urn:btih:" + kHashB);
    // Added once more: Transmission says it has it, qBittorrent turns it down
    // (a refusal of the link, not a failure of the client).
    EXPECT_EQ(handOff(kMagnetA, settings).summary(),
              transmission ? "handed to transmission (hash " + kHashA + ", already added)"
                           : "refused: qbittorrent did not take the link (added before, or not a torrent)");
    const HandoffResult ed2k = handOff(kEd2k, settings);
    EXPECT_EQ(ed2k.outcome, Outcome::Refused);
    EXPECT_EQ(ed2k.detail, name + " does not handle ed2k:// links");
    EXPECT_EQ(handOff("file:///etc/passwd", settings).outcome, Outcome::Refused);
    // The exact list shows that the repeated magnet added nothing and that neither refused link
    // arrived. Hash A comes before B both in order of adding and in text order, so this holds
    // whichever order the helper gives.
    EXPECT_EQ(client.infoHashes(), (std::vector<std::string>{kHashA, kHashB}));
}

// A wrong password, none at all, and a client that is not there are
// failures that say so, and no message holds the password.
TEST_P(TorrentClients, AWrongOrMissingPasswordOrNoClientIsAFailureThatNamesIt) {
    const TorrentClientProcess client(GetParam());
    const std::string name = GetParam() == Client::Transmission ? "transmission" : "qbittorrent";
    struct Case {
        const char* what;
        std::string user, password;
        bool reachable;
        std::string message;
    } cases[] = {
        {"wrong password", client.user(), "Wrong-" + client.password(), true,
         name + " refused the user or password (" + name + "-user, " + name + "-password)"},
        {"no login", "", "", true,
         GetParam() == Client::Transmission
             ? "transmission refused the user or password (transmission-user, transmission-password)"
             : "qbittorrent asks for a login (set qbittorrent-user and qbittorrent-password)"},
        {"nothing there", client.user(), client.password(), false, name + " not reachable at "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, since the lines below overwrite the login and, in the last
        // case, the address.
        HandoffSettings settings = settingsFor(client, GetParam());
        setPassword(settings, c.user, c.password);
        if (!c.reachable) {
            (GetParam() == Client::Transmission ? settings.transmissionRpc : settings.qbittorrentUrl) =
                testing::refusedUrl("/transmission/rpc");
        }
        const HandoffResult result = handOff(kMagnetA, settings);
        EXPECT_EQ(result.outcome, Outcome::Failed);
        // Only the start is compared, because the "not reachable at " message goes on with an
        // address that differs from run to run.
        EXPECT_TRUE(result.detail.starts_with(c.message)) << result.detail;
        // The wrong password is "Wrong-" followed by the right one, so this one search would also
        // find the wrong password if the summary repeated it.
        EXPECT_EQ(result.summary().find(client.password()), std::string::npos) << result.summary();
    }
    EXPECT_TRUE(client.infoHashes().empty());
}

INSTANTIATE_TEST_SUITE_P(RealClients, TorrentClients,
                         ::testing::Values(Client::Transmission, Client::Qbittorrent), [](const auto& info) {
                             // The names become part of the test names, where GoogleTest takes
                             // only letters, digits and underscores.
                             return info.param == Client::Transmission ? "Transmission" : "Qbittorrent";
                         });

// Nothing is started or sent here: linkKindOf and handoffTargetFor decide from the link text and
// the settings alone.
TEST(HandoffRoutes, EachKindGoesToItsTargetTheRestToTheDefault) {
    HandoffSettings settings;
    settings.mode = HandoffMode::Command;
    // A route pairs a kind with a target. The kind "http" covers https links too, as the cases
    // below show, while ftp is a kind of its own and here has no route.
    settings.routes = {
        {"magnet", HandoffMode::Transmission}, {"http", HandoffMode::Aria2}, {"ed2k", HandoffMode::System}};
    struct Case {
        std::string link;
        std::string_view kind;
        HandoffMode mode;
    } cases[] = {
        {kMagnetA, "magnet", HandoffMode::Transmission},
        {kThunderMagnetB, "magnet", HandoffMode::Transmission},  // by the address it carries
        {"https://127.0.0.1/a.mkv", "http", HandoffMode::Aria2},
        {"HTTP://127.0.0.1/a.mkv", "http", HandoffMode::Aria2},
        {kEd2k, "ed2k", HandoffMode::System},
        {"ftp://127.0.0.1/a.mkv", "ftp", HandoffMode::Command},  // no route: the default
        {"thunder://QUFaWg==", "", HandoffMode::Command},        // undecodable
        {"file:///etc/passwd", "", HandoffMode::Command},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        EXPECT_EQ(linkKindOf(c.link), c.kind);
        EXPECT_EQ(handoffTargetFor(c.link, settings), c.mode);
    }
    settings.routes.clear();
    // Without routes even a magnet goes to the default mode.
    EXPECT_EQ(handoffTargetFor(kMagnetA, settings), HandoffMode::Command);
}

// One page's links spread over three real targets by kind; each result names
// the target that took the link.
TEST(HandoffRoutes, LinksOfOnePageReachTheirOwnTargets) {
    const TorrentClientProcess transmission(Client::Transmission);
    const testing::Aria2Process aria2;
    // This fills in Transmission's address and login. The mode is then changed to aria2, so that
    // Transmission can be reached only through the magnet route.
    HandoffSettings settings = settingsFor(transmission, Client::Transmission);
    settings.mode = HandoffMode::Aria2;
    settings.aria2Rpc = aria2.rpcAddress();
    settings.aria2Secret = aria2.secret();
    // The command true ignores its arguments and exits with success, so the ed2k link counts as
    // handed on without anything being downloaded.
    settings.command = {"true"};
    // http has no route here, so the web link goes to aria2 as the default target.
    settings.routes = {{"magnet", HandoffMode::Transmission}, {"ed2k", HandoffMode::Command}};

    const HandoffResult magnet = handOff(kMagnetA, settings);
    const HandoffResult http = handOff("http://127.0.0.1:9/a.mkv", settings);
    const HandoffResult ed2k = handOff(kEd2k, settings);
    EXPECT_EQ(magnet.mode, HandoffMode::Transmission);
    EXPECT_EQ(magnet.summary(), "handed to transmission (hash " + kHashA + ")");
    EXPECT_EQ(http.mode, HandoffMode::Aria2);
    // aria2 picks the gid itself, so only the text before it can be compared.
    EXPECT_TRUE(http.summary().starts_with("handed to aria2 (gid ")) << http.summary();
    EXPECT_EQ(ed2k.mode, HandoffMode::Command);
    EXPECT_EQ(ed2k.summary(), "handed to command");
    // Together with the next check this shows that each link reached its own target and no other:
    // a magnet sent to aria2 as well would make its list longer.
    EXPECT_EQ(transmission.infoHashes(), std::vector<std::string>{kHashA});
    EXPECT_EQ(aria2.knownUris(), std::vector<std::string>{"http://127.0.0.1:9/a.mkv"});
}

}  // namespace
}  // namespace lumvar::handoff
