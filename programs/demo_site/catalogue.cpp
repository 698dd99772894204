#include "programs/demo_site/catalogue.h"

#include <cstdint>
#include <string_view>

#include "core/text/codepage.h"

namespace lumvar::demo {
namespace {

// Invented titles; none stands for a real production.
struct Entry {
    int id;
    std::string_view name;
    std::string_view pinyin;
    std::string_view english;
    std::string_view kind;
    std::string_view resource;
    std::string_view updated;
    int episodes;
};

constexpr Entry kEntries[] = {
    {12, "星河守望者", "xingheshouwangzhe", "Starwatch Keepers", "电影", "HD1080P国语中字", "2016-06-08", 0},
    {13, "星河守望者2", "xingheshouwangzhe2", "Starwatch Keepers 2", "电影", "HD720P国语中字", "2016-06-09",
     0},
    {15, "长安夜雨", "changanyeyu", "Night Rain over Changan", "电视剧", "HD国语中字 全40集", "2016-05-21",
     40},
    {16, "长安夜雨第二季", "changanyeyudierji", "Night Rain over Changan Season 2", "电视剧", "更新至第12集",
     "2016-06-07", 12},
    {21, "青石巷的猫", "qingshixiangdemao", "The Cat of Bluestone Lane", "电影", "BD1080P中英双字",
     "2016-05-30", 0},
    {22, "海风与灯塔", "haifengyudengta", "Sea Wind and the Lighthouse", "电影", "HD1080P国语中字",
     "2016-06-02", 0},
    {23, "云端少年", "yunduanshaonian", "Boys Above the Clouds", "动漫", "1080P国日双语 全26集", "2016-05-18",
     26},
    {27, "雪落无声", "xueluowusheng", "Silent Snowfall", "电影", "BD720P国粤双语中字", "2016-04-27", 0},
    {31, "山海之约", "shanhaizhiyue", "A Promise of Mountains and Seas", "电视剧", "HD国语中字 全36集",
     "2016-05-11", 36},
    {34, "迷雾追踪", "miwuzhuizong", "Tracking in the Fog", "电影", "HD1080P国语中字", "2016-06-05", 0},
    {35, "铁骑长歌", "tieqichangge", "Song of the Iron Riders", "电视剧", "更新至第28集", "2016-06-10", 28},
    {38, "纸鸢飞过的夏天", "zhiyuanfeiguodexiatian", "The Summer of Paper Kites", "电影", "HD720P国语中字",
     "2016-03-19", 0},
    {40, "月光旅店", "yueguanglvdian", "Moonlight Inn", "电影", "BD1080P国语中字", "2016-05-02", 0},
    {42, "机甲学园", "jijiaxueyuan", "Mecha Academy", "动漫", "720P日语中字 全24集", "2016-04-15", 24},
    {43, "机甲学园剧场版", "jijiaxueyuanjuchangban", "Mecha Academy The Movie", "动漫", "BD1080P日语中字",
     "2016-05-27", 0},
    {47, "江湖小厨", "jianghuxiaochu", "Kitchen of the Wandering Cooks", "电视剧", "HD国语中字 全30集",
     "2016-04-08", 30},
    {50, "极地救援", "jidijiuyuan", "Polar Rescue", "电影", "BD1080P中英双字", "2016-06-03", 0},
    {51, "第七号列车", "diqihaolieche", "Train Number Seven", "电影", "HD1080P国语中字", "2016-05-16", 0},
    {55, "我家的猫会说话", "wojiademaohuishuohua", "My Cat Can Talk", "动漫", "更新至第18集", "2016-06-06",
     18},
    {58, "深海迷城", "shenhaimicheng", "City Beneath the Deep", "电影", "HD1080P国英双语", "2016-05-24", 0},
    {60, "追风的少年", "zhuifengdeshaonian", "The Boy Who Chased the Wind", "电影", "HD720P国语中字",
     "2016-02-29", 0},
    {63, "桃花渡口", "taohuadukou", "Peach Blossom Ferry", "电视剧", "HD国语中字 全24集", "2016-03-30", 24},
    {66, "麻辣厨房", "malachufang", "Spicy Kitchen", "综艺", "更新至第10期", "2016-06-04", 10},
    {70, "远方来信", "yuanfanglaixin", "Letters from Afar", "电影", "BD720P国语中字", "2016-01-22", 0},
    {72, "夜行侦探社", "yexingzhentanshe", "Night Walk Detective Agency", "电视剧", "HD国语中字 全20集",
     "2016-05-09", 20},
    {75, "小镇医生", "xiaozhenyisheng", "Small Town Doctor", "电视剧", "更新至第16集", "2016-06-01", 16},
    {78, "飞跃彩虹桥", "feiyuecaihongqiao", "Over the Rainbow Bridge", "动漫", "1080P国语 全13集",
     "2016-04-21", 13},
    {81, "沙海孤城", "shahaigucheng", "Lone City in the Sand Sea", "电影", "HD1080P国语中字", "2016-05-13",
     0},
    {84, "银杏树下的约定", "yinxingshuxiadeyueding", "Promise Under the Ginkgo", "电影", "HD720P国语中字",
     "2016-03-08", 0},
    {86, "熊猫侦探", "xiongmaozhentan", "Panda Detective", "动漫", "720P国语 全26集", "2016-02-14", 26},
    {90, "老街茶馆", "laojiechaguan", "Old Street Teahouse", "电视剧", "HD国语中字 全38集", "2016-04-02", 38},
    {93, "冰河奇遇", "bingheqiyu", "Glacier Adventure", "动漫", "BD1080P国英双语", "2016-05-06", 0},
    {95, "周末去哪儿玩", "zhoumoqunaerwan", "Where to This Weekend", "综艺", "更新至第8期", "2016-06-04", 8},
};

// FNV-1a: a fixed, platform-independent hash so links stay the same on every run.
std::uint64_t hashOf(std::string_view text, std::uint64_t salt) {
    std::uint64_t h = 14695981039346656037ULL ^ salt;
    for (char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ULL;
    }
    return h;
}

std::string hexDigits(std::string_view seed, int count) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (std::uint64_t salt = 0; static_cast<int>(out.size()) < count; ++salt) {
        std::uint64_t h = hashOf(seed, salt);
        for (int i = 0; i < 16 && static_cast<int>(out.size()) < count; ++i, h >>= 4) {
            out += kHex[h & 0xF];
        }
    }
    return out;
}

std::string base64(std::string_view bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (const std::size_t rest = bytes.size() - i; rest > 0) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// One label of the host is longer than the 63 bytes a DNS name may hold: a
// download manager handed one of these links fails before it asks any name
// server, and reaches out to no one's server.
constexpr std::string_view kFtpBase =
    "ftp://demo:demo@ftp.lumvar-demo-files-live-nowhere-a-label-this-long-is-never-looked-up.invalid:21/";

std::string ftpUrl(std::string_view fileName) { return std::string(kFtpBase) + std::string(fileName); }

// Thunder links carry "AA" + address + "ZZ" in Base64, the address in the page's
// code page.
std::string thunderUrl(std::string_view fileName) {
    return "thunder://" + base64("AA" + text::utf8ToGbk(ftpUrl(fileName)) + "ZZ");
}

std::string magnetUrl(const Entry& entry, std::string_view fileName) {
    return "magnet:?xt=urn:btih:" + hexDigits(fileName, 40) + "&dn=" + std::string(entry.pinyin);
}

std::string ed2kUrl(const Entry& entry, std::string_view fileName) {
    // Films 1.2 to 3.9 GB, episodes 250 to 650 MB.
    const std::uint64_t h = hashOf(fileName, 7);
    const std::uint64_t size =
        entry.episodes == 0 ? 1'200'000'000ULL + h % 2'700'000'000ULL : 250'000'000ULL + h % 400'000'000ULL;
    return "ed2k://|file|" + std::string(fileName) + "|" + std::to_string(size) + "|" +
           hexDigits(fileName, 32) + "|/";
}

// Wrapped addresses point at the loopback host only, so a downloader handed
// one (by a user trying the demo, or by a test) reaches nothing outside the
// machine. The http one carries the file's Chinese name as GBK bytes, the
// others are ASCII.
std::string loopbackHttpUrl(std::string_view fileName) {
    return "http://127.0.0.1/demo/" + text::utf8ToGbk(fileName);
}

std::string loopbackFtpUrl(const Entry& entry) {
    return "ftp://127.0.0.1/demo/" + std::string(entry.pinyin) + ".mp4";
}

std::string loopbackMagnetUrl(const Entry& entry, std::string_view fileName) {
    return "magnet:?xt=urn:btih:" + hexDigits(std::string(fileName) + "#mirror", 40) +
           "&dn=" + std::string(entry.pinyin) + "&tr=http://127.0.0.1/announce";
}

// The three wrapper forms download managers use: thunder:// is Base64 of
// "AA" + address + "ZZ", flashget:// Base64 of "[FLASHGET]" + address +
// "[FLASHGET]" followed by "&" and the referring site's tag, qqdl:// Base64 of
// the address alone.
std::string wrapThunder(std::string_view address) {
    return "thunder://" + base64("AA" + std::string(address) + "ZZ");
}

std::string wrapFlashget(std::string_view address) {
    return "flashget://" + base64("[FLASHGET]" + std::string(address) + "[FLASHGET]") + "&demo";
}

std::string wrapQqdl(std::string_view address) { return "qqdl://" + base64(address); }

// Appended, not prefixed: GCC 12's -Wrestrict misreads `"0" + std::string`.
std::string twoDigits(int n) {
    std::string digits(n < 10 ? 1 : 0, '0');
    digits += std::to_string(n);
    return digits;
}

// One file name per download: the film itself, or every episode.
std::vector<std::string> fileNames(const Entry& entry) {
    const std::string name(entry.name);
    if (entry.episodes == 0) {
        return {name + "." + std::string(entry.resource) + ".mp4"};
    }
    const std::string unit = entry.kind == "综艺" ? "期" : "集";
    std::vector<std::string> names;
    for (int e = 1; e <= entry.episodes; ++e) {
        names.push_back(name + "第" + twoDigits(e) + unit + ".mp4");
    }
    return names;
}

template <typename MakeUrl>
LinkBlock makeBlock(std::string_view heading, std::string_view scriptName,
                    const std::vector<std::string>& names, MakeUrl makeUrl) {
    LinkBlock block{std::string(heading), std::string(scriptName), {}};
    for (const std::string& fileName : names) {
        block.links.push_back({fileName, makeUrl(fileName)});
    }
    return block;
}

// One link of each wrapper form, each around a different kind of address;
// which form wraps which address turns with the title, so across the
// catalogue every form carries the GBK http address as well as ASCII ones.
LinkBlock mirrorBlock(const Entry& entry, const std::string& fileName) {
    const std::string addresses[] = {loopbackHttpUrl(fileName), loopbackFtpUrl(entry),
                                     loopbackMagnetUrl(entry, fileName)};
    std::string (*const wraps[])(std::string_view) = {wrapThunder, wrapFlashget, wrapQqdl};
    const char* const labels[] = {"迅雷镜像", "快车镜像", "旋风镜像"};
    const int turn = entry.id / 5;
    LinkBlock block{"镜像下载", "mirror", {}};
    for (int k = 0; k < 3; ++k) {
        block.links.push_back({fileName + " " + labels[k], wraps[k](addresses[(k + turn) % 3])});
    }
    return block;
}

// Every title has a thunder and a magnet block; ed2k and ftp blocks come with
// some titles only, and every fifth title (by id) a block of wrapped
// loopback addresses, so the detail pages differ in their number of blocks.
std::vector<LinkBlock> makeBlocks(const Entry& entry) {
    const std::vector<std::string> names = fileNames(entry);
    std::vector<LinkBlock> blocks;
    blocks.push_back(makeBlock("迅雷下载", "xunlei", names, thunderUrl));
    // A series comes as one packed torrent, a film as its file.
    const std::vector<std::string> packed =
        entry.episodes == 0
            ? names
            : std::vector<std::string>{std::string(entry.name) + "全" + std::to_string(entry.episodes) +
                                       (entry.kind == "综艺" ? "期" : "集") + "打包"};
    blocks.push_back(
        makeBlock("磁力链接", "magnet", packed, [&](std::string_view f) { return magnetUrl(entry, f); }));
    if (entry.id % 2 == 0) {
        blocks.push_back(
            makeBlock("电驴下载", "ed2k", names, [&](std::string_view f) { return ed2kUrl(entry, f); }));
    }
    if (entry.id % 3 != 1) {
        blocks.push_back(makeBlock("FTP下载", "ftp", names, ftpUrl));
    }
    if (entry.id % 5 == 0) {
        blocks.push_back(mirrorBlock(entry, names.front()));
    }
    return blocks;
}

}  // namespace

std::vector<Title> makeCatalogue() {
    std::vector<Title> titles;
    titles.reserve(std::size(kEntries));
    for (const Entry& entry : kEntries) {
        titles.push_back(Title{entry.id, std::string(entry.name), std::string(entry.pinyin),
                               std::string(entry.english), std::string(entry.kind),
                               std::string(entry.resource), std::string(entry.updated), entry.episodes,
                               makeBlocks(entry)});
    }
    return titles;
}

}  // namespace lumvar::demo
