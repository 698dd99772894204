#!/usr/bin/env python3
"""Writes core/text/gbk_literals.h: every Chinese text of the program as its GBK bytes.

Source files are UTF-8 while pages and the core's texts are GBK, so a Chinese
literal typed into C++ would be the wrong bytes. Edit the table below and run
    python3 tools/gbk_literals.py > core/text/gbk_literals.h
    python3 tools/gbk_literals.py --ui-sources > gui/ui_sources.h
tests/core/text/gbk_literals_test.cpp checks each constant against its comment.

The second file lists the texts a person reads (all but NOT_SHOWN) in UTF-8
as the translation catalogue's sources; after a change run
    cmake --build --preset dev --target update_translations
and translate the new entries in gui/translations/*.ts.
"""

import sys

LITERALS = [
    # Search page markup and the search texts.
    ("kUpdateTimeMarker", "更新时间"),
    ("kEmptyKeywordText", "请输入你想要查找的资源名字！"),
    ("kEmptyKeywordTitle", "亲爱的朋友！："),
    ("kSearchingText", "搜索器正在努力搜索中，请稍等！"),
    ("kNothingFoundText", "亲，没有找到你想要的内容哦！"),
    ("kCountTextHead", "亲，已搜索完毕！  共找到  "),
    ("kCountTextTail", "  个内容。"),
    # Failed requests: the site gave no reply, an HTTP error status, or the
    # address was refused before sending.
    ("kSiteUnreachableText", "亲，网站连接失败，请检查网络后重试！"),
    ("kInvalidAddressText", "亲，网址无效，请检查设置后重试！"),
    ("kHttpErrorHead", "亲，网站返回了错误  "),
    ("kHttpErrorTail", "  ，请稍后重试！"),
    ("kEarlierRowsNote", "（列表为上次的结果）"),
    # Why a search on a site definition listed nothing, beside "nothing found".
    ("kMarkerMissingHead", "亲，网站页面已改变，找不到标记  "),
    ("kMarkerMissingTail", "  ，请检查站点定义！"),
    ("kChallengePageText", "亲，网站返回了验证或拦截页面，请稍后重试或在浏览器中打开！"),
    ("kWrongEncodingText", "亲，网页编码与站点定义不符，请检查站点定义！"),
    # The site drop-down: its tooltip, and the message when a definition is broken.
    ("kSiteTooltipHead", "搜索的站点："),
    ("kSiteBrokenTitle", "站点定义有误"),
    # A page cut at the size limit (or broken off): the count is of what arrived.
    ("kPageCutNote", "（页面过大或中途断开，只列出了收到的部分）"),
    # Why a request failed and where, for the status line's tooltip.
    ("kReasonLabel", "原因："),
    ("kAddressLabel", "地址："),
    ("kDetailLabel", "详情："),
    ("kRefusedReason", "对方拒绝了连接"),
    ("kHostNotFoundReason", "找不到网站的主机"),
    ("kTimedOutReason", "等待超时"),
    ("kTlsReason", "安全连接（TLS）失败"),
    ("kProxyReason", "代理服务器连接失败"),
    ("kBrokeOffReason", "连接中途断开"),
    ("kRedirectsReason", "网页跳转太多或不被允许"),
    ("kOtherReason", "网络错误"),
    ("kInvalidAddressReason", "网址无效，没有发送"),
    ("kHttpErrorReason", "网站返回了错误  "),
    # Marker placeholder of extractBetween.
    ("kQuotePlaceholder", "#引号"),
    # Update check.
    ("kUpdatePromptText", "检测到软件有新版本，请下载新版本使用！"),
    ("kUpdatePromptTitle", "软件更新提示！"),
    # Link window messages.
    ("kCopiedOneText", "所选单行内容已经复制到剪贴板上啦！"),
    ("kCopiedAllText", "所有内容已经复制到剪贴板上啦！"),
    ("kFriendlyTitle", "友情提示"),
    ("kRefusedLinkText", "这个地址不是下载链接，为了安全没有打开哦！"),
    # Handing a link on, copying the selected links and saving them.
    ("kHandedOnText", "亲，已经交给下载工具啦！"),
    ("kNoHandlerText", "亲，电脑上没有能打开这种链接的程序哦！"),
    ("kHandOffFailedText", "亲，没能交给下载工具："),
    ("kNotHandedOnText", "亲，这个链接没有交给下载工具："),
    ("kCopyInsteadText", "可以复制下载地址，再粘贴到下载工具里。"),
    ("kCopyLinkCaption", "复制链接"),
    ("kCopyRealAddressCaption", "复制真实地址"),
    ("kCopiedSelectedText", "所选的下载地址已经复制到剪贴板上啦！"),
    ("kSaveCaption", "保存…"),
    ("kSaveDialogTitle", "保存下载地址"),
    ("kSavedHead", "亲，已保存  "),
    ("kSavedTail", "  个下载地址！"),
    ("kSkippedHead", "另有  "),
    ("kSkippedTail", "  个不是下载链接，没有保存。"),
    ("kSaveFailedText", "亲，文件保存失败了："),
    # Copies with nothing to copy, and the hand-off's status line.
    ("kNothingToCopyText", "亲，这里没有可以复制的下载地址哦！"),
    ("kHandingOffText", "亲，正在交给下载工具，请稍等…"),
    ("kHandOffBusyText", "亲，正在交出的链接太多啦，请等一会儿再试！"),
    ("kHandOffSameLinkText", "亲，这个链接正在交给下载工具，请稍等！"),
    ("kHandOffMaybeTakenText", "下载工具没有及时回答，可能已经收下了这个链接，重试前请先看看下载工具里有没有。"),
    # Fixed captions of the two windows.
    ("kSearchButtonCaption", "搜索一下"),
    ("kHelpTitleCaption", "使用说明："),
    ("kHelpLineCaption", "1.请在上方搜素框中输入你想要搜素的内容，在搜素结果上“双击”即可自动进入搜索详情页面"),
    ("kVersionCaption", "3.当前版本为 V1.0 更新日期：20160610"),
    ("kNumberHeading", "序号"),
    ("kNameHeading", "名称"),
    ("kTypeHeading", "类型"),
    ("kResourceHeading", "资源"),
    ("kUpdateTimeHeading", "更新时间"),
    ("kLinkHeading", "迅雷地址"),
    ("kLinkHintCaption", "1.在搜素结果上“双击”即可自动启动迅雷下载（前提需要先打开迅雷），“右击”则可以将下载地址复制到剪贴板上"),
    ("kCopyAllCaption", "一键复制所有内容"),
    # Accessible names of the controls that show no caption of their own.
    ("kKeywordBoxName", "搜索关键字"),
    ("kResultListName", "搜索结果"),
    ("kLinkListName", "下载地址"),
    ("kStatusFontFace", "微软雅黑"),
    # Sorting and filtering the result list, and the keyword history.
    ("kFilterLineName", "筛选结果（名称、类型、资源）"),
    ("kFilteredHead", "亲，筛选后显示  "),
    ("kFilteredMiddle", "  个，共  "),
    ("kFilteredTail", "  个内容。"),
    ("kClearHistoryCaption", "清除搜索记录"),
    # Folded duplicates, and the target a hand-off went to.
    ("kFoldedTitlesHead", "同一下载的其他标题："),
    ("kTargetHead", "（"),
    ("kTargetTail", "）"),
    ("kRouteHead", "，按  "),
    ("kRouteTail", "  设置"),
    ("kSystemTargetName", "系统默认程序"),
    ("kCommandTargetName", "下载命令"),
]

# Constants that are matched against pages or name a font: never shown, never
# translated.
NOT_SHOWN = {"kUpdateTimeMarker", "kQuotePlaceholder", "kStatusFontFace"}

CONTEXT = "Lumvar"


def ui_sources() -> None:
    print("// Generated by tools/gbk_literals.py --ui-sources; edit the table there, not")
    print("// this file.")
    print("//")
    print("// Every text of the program a person reads, as the source texts of the")
    print("// translation catalogue (lupdate reads them here): each GBK constant of")
    print("// core/text/gbk_literals.h beside its characters in UTF-8.")
    print("#pragma once")
    print()
    print("#include <QtGlobal>")
    print()
    print("#include <string_view>")
    print()
    print('#include "core/text/gbk_literals.h"')
    print()
    print("namespace lumvar::gui::ui {")
    print()
    print(f'inline constexpr char kContext[] = "{CONTEXT}";')
    print()
    print("struct SourceText {")
    print("    std::string_view gbk;")
    print("    const char* utf8;")
    print("};")
    print()
    print("inline constexpr SourceText kSourceTexts[] = {")
    for name, chars in LITERALS:
        if name in NOT_SHOWN:
            continue
        quoted = chars.replace("\\", "\\\\").replace('"', '\\"')
        print(f'    {{text::gbk::{name}, QT_TRANSLATE_NOOP("{CONTEXT}", "{quoted}")}},')
    print("};")
    print()
    print("}  // namespace lumvar::gui::ui")


def main() -> None:
    if sys.argv[1:] == ["--ui-sources"]:
        ui_sources()
        return
    print("// Generated by tools/gbk_literals.py; edit the table there, not this file.")
    print("//")
    print("// The program's Chinese texts as GBK (code page 936) bytes, the form in which")
    print("// they are matched against pages and placed in texts. Each constant's")
    print("// characters stand in its comment.")
    print("#pragma once")
    print()
    print("#include <string_view>")
    print()
    print("namespace lumvar::text::gbk {")
    print()
    for name, chars in LITERALS:
        raw = chars.encode("gbk")
        escaped = "".join(f"\\x{b:02X}" for b in raw)
        print(f"// {chars}")
        print(f'inline constexpr std::string_view {name} = "{escaped}";')
    print()
    print("}  // namespace lumvar::text::gbk")


if __name__ == "__main__":
    main()
