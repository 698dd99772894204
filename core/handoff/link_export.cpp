#include "core/handoff/link_export.h"

#include "core/handoff/file_replace.h"
#include "core/handoff/handoff_check.h"
#include "core/text/codepage.h"

namespace lumvar {

DownloadList downloadListOf(const std::vector<std::string>& links, bool realAddresses,
                            const HandoffSettings& settings) {
    DownloadList list;
    for (const std::string& link : links) {
        CheckedLink checked = checkLinkToHandOff(link, settings);
        if (!checked.passed()) {
            list.refused.push_back({link, std::move(checked.refusal)});
            continue;
        }
        list.text += realAddresses ? checked.real.address : checked.link;
        list.text += '\n';
    }
    return list;
}

SavedList saveDownloadListFile(const std::vector<std::string>& links, const std::string& path,
                               const HandoffSettings& settings) {
    SavedList saved;
    saved.list = downloadListOf(links, true, settings);
    // Downloaders read their lists as UTF-8.
    saved.error = replaceFile(path, gbkToUtf8(saved.list.text));
    return saved;
}

}  // namespace lumvar
