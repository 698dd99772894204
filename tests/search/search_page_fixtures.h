// Search pages in the site's markup, as GBK bytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/gbk_literals.h"

namespace lumvar::testing {

struct Entry {
    std::string name, type, resource, time, detail;
};

inline std::string entryMarkup(const Entry& e) {
    return "<li><a href=\"" + e.detail + "/\">" + e.name + "</a><b>" + e.type + "</b><span>" +
           e.resource + "</span><strong>" + e.time + "</strong></li></ol>";
}

// A page with the result region holding `entries`, then closing markup.
inline std::string resultsPage(const std::vector<Entry>& entries) {
    std::string page = "<html><body><div class=\"head\">";
    page += gbk::kUpdateTimeMarker;
    page += "</div><ol>";
    for (const Entry& e : entries) page += entryMarkup(e) + "\n<ol>";
    page += "</ul>\n<div id=\"xinxii\">footer</div></body></html>";
    return page;
}

inline const std::string kNoResultsPage = "<html><body>nothing here</body></html>";

}  // namespace lumvar::testing
