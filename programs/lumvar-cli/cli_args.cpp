/*
 * Turns argv into either a CliOptions or a one-line UsageError. A single pass collects words and
 * options into a Scan in whatever order they come, because an option may stand before the command
 * it belongs to. Once the pass is over, the first word picks the command and the rules on which
 * options go together are checked against the complete set; sites and site branch off to
 * parseSiteCommand. The first problem met ends the parse. Values for settings keys are gathered as
 * text and examined last by commandLineProblem.
 */
#include "programs/lumvar-cli/cli_args.h"

#include <charconv>
#include <string_view>
#include <vector>

#include "core/settings/settings.h"

namespace lumvar::cli {
namespace {

// The option combinations are written out by hand, so a change to the checks in parseArguments
// needs a matching change in this text. The empty line at the end sets off the settings help that
// usageText appends.
constexpr std::string_view kUsage =
    "Usage: lumvar-cli search KEYWORD [--base URL] [--json] [settings]\n"
    "       lumvar-cli links ADDRESS [--base URL] [--unique]\n"
    "                        [--json | --links-only [--real] | --format FORMAT]\n"
    "                        [settings]\n"
    "       lumvar-cli send ADDRESS [--base URL] [--pick LIST] [settings]\n"
    "       lumvar-cli sites [settings]\n"
    "       lumvar-cli site validate FILE\n"
    "       lumvar-cli site check [ID|FILE] [--keyword K] [--base URL] [settings]\n"
    "       lumvar-cli --help | --version\n"
    "\n"
    "search  posts KEYWORD to the film site's search page and lists the results:\n"
    "        number, name, type, resource, update time, detail address.\n"
    "links   fetches a detail page (a full address, or a site-relative one such as\n"
    "        a search result's detail address) and lists its download links:\n"
    "        number, title, link; an empty line between download blocks. Numbers\n"
    "        are positions as in the link window, where each block ends with an\n"
    "        empty row.\n"
    "send    fetches a detail page as links does and hands every link to the\n"
    "        target the handoff setting names (system, aria2 or command;\n"
    "        thunder://, flashget:// and qqdl:// links as the address they carry):\n"
    "        number, what was sent and what happened, one line per link; refused\n"
    "        links are told on stderr and the others still go.\n"
    "site check  searches the site (--site, the site setting, or ID|FILE) for K\n"
    "        (default \"a\") and reads the first result's detail page, telling\n"
    "        which address answered, what each page gave and why a page listed\n"
    "        nothing.\n"
    "\n"
    "  --site ID|FILE the site definition to use (lumvar-cli sites lists them;\n"
    "                 default: the built-in site)\n"
    "  --base URL     the built-in site: the search address prefix, e.g.\n"
    "                 http://127.0.0.1:18080/search.asp?keyword=\n"
    "                 (default: read from the maker's settings file, else built in);\n"
    "                 another site: its address (scheme, host and port) in place\n"
    "                 of the definition's; a site-relative ADDRESS is resolved\n"
    "                 against its host\n"
    "  --keyword K    site check: the keyword searched for\n"
    "  --json         print one JSON document instead of tab-separated rows\n"
    "  --links-only   links: print only the links that may be handed on, one per\n"
    "                 line and unchanged (a downloader's input file); the others\n"
    "                 are told on stderr with the reason\n"
    "  --real         with --links-only or --format list: thunder://, flashget://\n"
    "                 and qqdl:// links as the address they carry\n"
    "  --unique       links: each download once (a wrapper link and the address it\n"
    "                 carries, the same address twice, magnets with one info-hash),\n"
    "                 the first title kept\n"
    "  --format FORMAT  links: print the links that may be handed on as list (one\n"
    "                 per line), aria2 (an aria2 input file, out= names from the\n"
    "                 titles), json, or metalink (Metalink 4 of the http and ftp\n"
    "                 links); the others are told on stderr with the reason\n"
    "  --pick LIST    send: only the links of these numbers, e.g. 1,3-5 (numbers\n"
    "                 as links prints them)\n"
    "  -h, --help     show this text\n"
    "  --version      show the version\n"
    "\n"
    "Output is UTF-8. Exit status: 0 results printed (send: every link handed on),\n"
    "1 nothing found (--links-only: also every link refused), 2 usage error, no\n"
    "reply from the server, unwritable output (a closed pipe too), or a target\n"
    "that failed, 3 send: links refused (the others handed on), 4 site validate:\n"
    "the definition has errors (warnings alone give 0), 5 nothing listed and the\n"
    "page does not look like the site's definition (its markers missing, a\n"
    "challenge or block page, another encoding; the reason on stderr).\n"
    "\n";

// What the pass over argv gathers before the command is known. The words are views into argv and
// last only as long as it does; a word that goes into CliOptions is copied. Help and version are
// separate flags because they override any command.
struct Scan {
    CliOptions options;
    std::vector<std::string_view> words;
    bool help = false;
    bool version = false;
};

// Decides whether an option consumes a value, which takeOption must know before it may touch the
// next argument. The keys come from the settings table, so a new key there becomes an option with
// no change here. A name without "--", such as "-h", never takes a value.
bool takesValue(std::string_view name) {
    if (name == "--base" || name == "--format" || name == "--pick" || name == "--keyword") return true;
    if (!name.starts_with("--")) return false;
    name.remove_prefix(2);
    if (name == settings::kConfigOption || settings::secretOfFileOption(name) != nullptr) return true;
    for (const settings::SettingKey& key : settings::settingKeys()) {
        if (key.name == name) return true;
    }
    return false;
}

// "1,3-5" as ranges; nothing when it is not such a list.
std::optional<std::vector<std::pair<int, int>>> parsePick(std::string_view text) {
    // "1,3-5" takes two rounds: the item "1" has no dash and gives (1,1), then the rest "3-5"
    // gives (3,5). One bad item refuses the entire list. Ranges keep their order and are not
    // merged, so "2,2" gives (2,2) twice.
    std::vector<std::pair<int, int>> ranges;
    auto number = [](std::string_view digits) -> std::optional<int> {
        int value = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // from_chars stops at the first character that is not a digit, so the end must be compared
        // as well, or "3x" would pass as 3. A number too large for int comes back as an error, and
        // 0 and negative numbers fail the last test.
        if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() || value < 1) {
            return std::nullopt;
        }
        return value;
    };
    while (true) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        const std::size_t dash = item.find('-');
        const std::optional<int> first = number(item.substr(0, dash));
        const std::optional<int> last =
            dash == std::string_view::npos ? first : number(item.substr(dash + 1));
        // Refuses "3-" and "-3", whose missing side is empty text, and a backward range such as
        // "5-3". A trailing comma as in "1," leaves an empty last item, which fails here too.
        if (!first || !last || *last < *first) return std::nullopt;
        ranges.emplace_back(*first, *last);
        if (comma == std::string_view::npos) return ranges;
        text.remove_prefix(comma + 1);
    }
}

// A settings key's value is kept as given; loadSettings checks it.
std::string storeValue(CliOptions& options, std::string_view name, std::string_view value) {
    if (name == "--base") {
        options.base = std::string(value);
        return {};
    }
    if (name == "--keyword") {
        options.keyword = std::string(value);
        return {};
    }
    if (name == "--pick") {
        auto ranges = parsePick(value);
        if (!ranges) return "--pick takes link numbers and ranges, e.g. 1,3-5";
        // Repeated options add up: "--pick 1 --pick 3-5" gives the same ranges as "--pick 1,3-5".
        options.pick.insert(options.pick.end(), ranges->begin(), ranges->end());
        return {};
    }
    if (name == "--format") {
        // A name not known is told by parseArguments.
        options.format = handoff::exportFormatNamed(value);
        // The bad name is kept apart from format and a later good one does not clear it, so
        // "--format x --format json" is still refused.
        if (!options.format) options.badFormat = std::string(value);
        return {};
    }
    name.remove_prefix(2);
    // Asked before anything is stored, so a refused value never enters the options.
    if (auto refusal = settings::commandLineRefusal(name, value)) return *refusal;
    if (name == settings::kConfigOption) {
        options.settings.configFile = std::string(value);
    } else if (name == settings::kSecretFileOption) {
        options.settings.aria2SecretFile = std::string(value);
    } else if (const settings::SecretSetting* secret = settings::secretOfFileOption(name)) {
        options.settings.secretFiles.emplace_back(secret->key, value);
    } else {
        options.settings.values.emplace_back(name, value);
    }
    return {};
}

// Handles one option; `next` is the argument after it, taken when the option
// needs a value and was not given one with '='. Gives "" or the error.
std::string takeOption(Scan& scan, std::string_view arg, const char* next, bool& usedNext) {
    std::string_view name = arg;
    std::optional<std::string_view> value;
    // Only the first '=' splits, so "--keyword=a=b" gives the value "a=b". Short options are not
    // split: "-h=x" stays whole and ends as an unknown option.
    if (const auto eq = arg.find('='); eq != std::string_view::npos && arg.starts_with("--")) {
        name = arg.substr(0, eq);
        value = arg.substr(eq + 1);
    }
    if (takesValue(name)) {
        // The next argument is taken as it stands, even when it begins with '-', and usedNext
        // tells the caller to step over it. A value given with '=' leaves the next argument alone.
        if (!value && next != nullptr) {
            value = next;
            usedNext = true;
        }
        // "--base=" and an empty argument after --base are refused like a missing one, so
        // storeValue is never called with an empty value.
        if (!value || value->empty()) return std::string(name) + " needs a value";
        return storeValue(scan.options, name, *value);
    }
    bool* flag = nullptr;
    if (name == "--json") flag = &scan.options.json;
    if (name == "--links-only") flag = &scan.options.linksOnly;
    if (name == "--real") flag = &scan.options.real;
    if (name == "--unique") flag = &scan.options.unique;
    if (name == "--help" || name == "-h") flag = &scan.help;
    if (name == "--version") flag = &scan.version;
    if (flag == nullptr) return "unknown option " + std::string(name);
    // Refuses "--json=false", which would otherwise switch the flag on.
    if (value) return std::string(name) + " takes no value";
    *flag = true;
    return {};
}

// `sites`, `site validate FILE` and `site check [ID|FILE]`: no page options
// (check takes --base and --keyword), and `site validate` takes no settings
// either (it reads one file and nothing else).
std::variant<CliOptions, UsageError> parseSiteCommand(Scan& scan) {
    CliOptions& options = scan.options;
    const std::string_view command = scan.words.front();
    const bool check = command == "site" && scan.words.size() > 1 && scan.words[1] == "check";
    // Options may come before the command, so they could not be refused during the pass. badFormat
    // is tested too, so --format with an unknown name gets this message as well.
    if ((options.base && !check) || options.json || options.linksOnly || options.real || options.unique ||
        options.format || options.badFormat || !options.pick.empty() || (options.keyword && !check)) {
        return UsageError{std::string(command) +
                          " takes none of --base, --json, --links-only, --real, --unique, "
                          "--format and --pick"};
    }
    if (check) {
        // The words are site, check and an optional third. Without the third, options.word stays
        // empty; a fourth is refused.
        if (scan.words.size() > 3) return UsageError{"unexpected argument " + std::string(scan.words[3])};
        options.command = Command::SiteCheck;
        if (scan.words.size() == 3) options.word = std::string(scan.words[2]);
        if (options.keyword && options.keyword->empty()) return UsageError{"the keyword is empty"};
    } else if (command == "sites") {
        if (scan.words.size() > 1) return UsageError{"unexpected argument " + std::string(scan.words[1])};
        options.command = Command::Sites;
    } else {
        if (scan.words.size() < 2)
            return UsageError{"site needs a subcommand (validate FILE, check [ID|FILE])"};
        if (scan.words[1] != "validate") {
            return UsageError{"unknown site subcommand " + std::string(scan.words[1]) +
                              " (validate FILE, check [ID|FILE])"};
        }
        if (scan.words.size() < 3 || scan.words[2].empty()) return UsageError{"site validate needs a FILE"};
        if (scan.words.size() > 3) return UsageError{"unexpected argument " + std::string(scan.words[3])};
        options.command = Command::SiteValidate;
        options.word = std::string(scan.words[2]);
    }
    if (auto problem = settings::commandLineProblem(options.settings)) return UsageError{*problem};
    return options;
}

}  // namespace

std::string usageText() { return std::string(kUsage) + settings::settingsHelpText(); }

std::variant<CliOptions, UsageError> parseArguments(int argc, const char* const* argv) {
    Scan scan;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // The first "--" is dropped and ends the options; a later one is a word. A lone "-" is a
        // word too, because the option branch asks for more than one character.
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg.size() > 1 && arg.front() == '-') {
            bool usedNext = false;
            const std::string error = takeOption(scan, arg, i + 1 < argc ? argv[i + 1] : nullptr, usedNext);
            if (!error.empty()) return UsageError{error};
            if (usedNext) ++i;
        } else {
            scan.words.push_back(arg);
        }
    }

    CliOptions& options = scan.options;
    // Handled before the words are looked at, so --help works with no command or an unknown one.
    // An option error found during the pass still comes first: "--nope --help" reports the unknown
    // option. With both flags, help wins.
    if (scan.help || scan.version) {
        options.command = scan.help ? Command::Help : Command::Version;
        return options;
    }
    if (scan.words.empty()) return UsageError{"missing command (search, links, send, sites or site)"};
    const std::string_view command = scan.words.front();
    if (command == "sites" || command == "site") return parseSiteCommand(scan);
    if (command == "search") {
        options.command = Command::Search;
    } else if (command == "links") {
        options.command = Command::Links;
    } else if (command == "send") {
        options.command = Command::Send;
    } else {
        return UsageError{"unknown command " + std::string(command)};
    }
    const bool search = options.command == Command::Search;
    const std::string what = search ? "keyword" : "address";
    if (scan.words.size() < 2) {
        return UsageError{std::string(command) + (search ? " needs a keyword" : " needs an address")};
    }
    // "search big film" gives three words and is refused at "film" with a hint to quote, instead
    // of searching for "big" alone.
    if (scan.words.size() > 2) {
        return UsageError{"unexpected argument " + std::string(scan.words[2]) + " (quote a " + what +
                          " that holds spaces)"};
    }
    if (scan.words[1].empty()) return UsageError{"the " + what + " is empty"};
    options.word = std::string(scan.words[1]);
    if (options.linksOnly && options.command != Command::Links) {
        return UsageError{"--links-only goes with links only"};
    }
    // Must be refused here: for an unknown name format is empty, so the tests on it below would
    // see no --format at all.
    if (options.badFormat) {
        return UsageError{"--format " + *options.badFormat + " is not list, aria2, json or metalink"};
    }
    if (options.format && options.command != Command::Links)
        return UsageError{"--format goes with links only"};
    if (options.unique && options.command != Command::Links)
        return UsageError{"--unique goes with links only"};
    if (options.format && (options.json || options.linksOnly)) {
        return UsageError{"--format excludes --json and --links-only"};
    }
    // An empty optional is unequal to List, so --real alone fails here. So does --real with search
    // or send, since the tests above let neither linksOnly nor format through for them.
    if (options.real && !options.linksOnly && options.format != handoff::ExportFormat::List) {
        return UsageError{"--real goes with --links-only or --format list only"};
    }
    if (options.json && options.command == Command::Send) return UsageError{"--json does not go with send"};
    // parsePick never accepts an empty list, so a non-empty pick shows that the option was given.
    if (!options.pick.empty() && options.command != Command::Send)
        return UsageError{"--pick goes with send only"};
    if (options.linksOnly && options.json) {
        return UsageError{"--json and --links-only exclude each other"};
    }
    // A bad value typed just now stops the run before anything is sent, rather
    // than leaving a lower source's value to be used in its place.
    if (auto problem = settings::commandLineProblem(options.settings)) return UsageError{*problem};
    return options;
}

}  // namespace lumvar::cli
