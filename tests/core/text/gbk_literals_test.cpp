// Each GBK constant is the code page 936 form of the characters it names.
#include "core/text/gbk_literals.h"

#include <gtest/gtest.h>

#include <string_view>

#include "core/text/codepage.h"

namespace lumvar::text {
namespace {

// Each constant is checked in both directions, so a wrong byte shows up whether the text is being
// encoded or decoded. Just the rows listed here are checked: a new constant is covered once it has
// its own row.
TEST(GbkLiteralsTest, EachConstantIsItsCharactersInGbk) {
    struct Row {
        const char* name;
        // The constant's raw bytes, which an editor set to UTF-8 can't show as text. For "#引号"
        // they are the five bytes 23 D2 FD BA C5, while the same text takes seven bytes in UTF-8.
        std::string_view gbk;
        std::string_view utf8;  // this file is UTF-8
    };
    // Spaces and punctuation are part of the comparison. Head and tail constants carry the spaces
    // that surround a number put between them: kCountTextHead, "2" and kCountTextTail join to
    // "亲，已搜索完毕！  共找到  2  个内容。", so trimming either end of a row would break the match. Two
    // constants may share one text, as kUpdateTimeMarker and kUpdateTimeHeading do, and each still
    // has its own row.
    const Row rows[] = {
        {"kUpdateTimeMarker", gbk::kUpdateTimeMarker, "更新时间"},
        {"kEmptyKeywordText", gbk::kEmptyKeywordText, "请输入你想要查找的资源名字！"},
        {"kEmptyKeywordTitle", gbk::kEmptyKeywordTitle, "亲爱的朋友！："},
        {"kSearchingText", gbk::kSearchingText, "搜索器正在努力搜索中，请稍等！"},
        {"kNothingFoundText", gbk::kNothingFoundText, "亲，没有找到你想要的内容哦！"},
        {"kCountTextHead", gbk::kCountTextHead, "亲，已搜索完毕！  共找到  "},
        {"kCountTextTail", gbk::kCountTextTail, "  个内容。"},
        {"kSiteUnreachableText", gbk::kSiteUnreachableText, "亲，网站连接失败，请检查网络后重试！"},
        {"kInvalidAddressText", gbk::kInvalidAddressText, "亲，网址无效，请检查设置后重试！"},
        {"kHttpErrorHead", gbk::kHttpErrorHead, "亲，网站返回了错误  "},
        {"kHttpErrorTail", gbk::kHttpErrorTail, "  ，请稍后重试！"},
        {"kEarlierRowsNote", gbk::kEarlierRowsNote, "（列表为上次的结果）"},
        {"kQuotePlaceholder", gbk::kQuotePlaceholder, "#引号"},
        {"kUpdatePromptText", gbk::kUpdatePromptText, "检测到软件有新版本，请下载新版本使用！"},
        {"kUpdatePromptTitle", gbk::kUpdatePromptTitle, "软件更新提示！"},
        {"kCopiedOneText", gbk::kCopiedOneText, "所选单行内容已经复制到剪贴板上啦！"},
        {"kCopiedAllText", gbk::kCopiedAllText, "所有内容已经复制到剪贴板上啦！"},
        {"kFriendlyTitle", gbk::kFriendlyTitle, "友情提示"},
        {"kRefusedLinkText", gbk::kRefusedLinkText, "这个地址不是下载链接，为了安全没有打开哦！"},
        {"kHandedOnText", gbk::kHandedOnText, "亲，已经交给下载工具啦！"},
        {"kNoHandlerText", gbk::kNoHandlerText, "亲，电脑上没有能打开这种链接的程序哦！"},
        {"kHandOffFailedText", gbk::kHandOffFailedText, "亲，没能交给下载工具："},
        {"kNotHandedOnText", gbk::kNotHandedOnText, "亲，这个链接没有交给下载工具："},
        {"kCopyInsteadText", gbk::kCopyInsteadText, "可以复制下载地址，再粘贴到下载工具里。"},
        {"kCopyLinkCaption", gbk::kCopyLinkCaption, "复制链接"},
        {"kCopyRealAddressCaption", gbk::kCopyRealAddressCaption, "复制真实地址"},
        {"kCopiedSelectedText", gbk::kCopiedSelectedText, "所选的下载地址已经复制到剪贴板上啦！"},
        {"kSaveCaption", gbk::kSaveCaption, "保存…"},
        {"kSaveDialogTitle", gbk::kSaveDialogTitle, "保存下载地址"},
        {"kSavedHead", gbk::kSavedHead, "亲，已保存  "},
        {"kSavedTail", gbk::kSavedTail, "  个下载地址！"},
        {"kSkippedHead", gbk::kSkippedHead, "另有  "},
        {"kSkippedTail", gbk::kSkippedTail, "  个不是下载链接，没有保存。"},
        {"kSaveFailedText", gbk::kSaveFailedText, "亲，文件保存失败了："},
        {"kSearchButtonCaption", gbk::kSearchButtonCaption, "搜索一下"},
        {"kHelpTitleCaption", gbk::kHelpTitleCaption, "使用说明："},
        {"kHelpLineCaption", gbk::kHelpLineCaption,
         "1.请在上方搜素框中输入你想要搜素的内容，在搜素结果上“双击”即可自动进入搜索详情页面"},
        {"kVersionCaption", gbk::kVersionCaption, "3.当前版本为 V1.0 更新日期：20160610"},
        {"kNumberHeading", gbk::kNumberHeading, "序号"},
        {"kNameHeading", gbk::kNameHeading, "名称"},
        {"kTypeHeading", gbk::kTypeHeading, "类型"},
        {"kResourceHeading", gbk::kResourceHeading, "资源"},
        {"kUpdateTimeHeading", gbk::kUpdateTimeHeading, "更新时间"},
        {"kLinkHeading", gbk::kLinkHeading, "迅雷地址"},
        {"kLinkHintCaption", gbk::kLinkHintCaption,
         "1."
         "在搜素结果上“双击”即可自动启动迅雷下载（前提需要先打开迅雷），“右击”则可以将下载地址复制到剪贴板"
         "上"},
        {"kCopyAllCaption", gbk::kCopyAllCaption, "一键复制所有内容"},
        {"kKeywordBoxName", gbk::kKeywordBoxName, "搜索关键字"},
        {"kResultListName", gbk::kResultListName, "搜索结果"},
        {"kLinkListName", gbk::kLinkListName, "下载地址"},
        {"kStatusFontFace", gbk::kStatusFontFace, "微软雅黑"},
    };
    for (const auto& row : rows) {
        // A failure prints GBK bytes that are hard to read, so the trace gives the constant's
        // name.
        SCOPED_TRACE(row.name);
        // EXPECT rather than ASSERT lets the loop go on, so one run reports each row that differs.
        EXPECT_EQ(utf8ToGbk(row.utf8), row.gbk);
        // The way back must restore the readable text exactly, which also shows that the constant
        // holds no half character.
        EXPECT_EQ(gbkToUtf8(row.gbk), row.utf8);
    }
}

}  // namespace
}  // namespace lumvar::text
