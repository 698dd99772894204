// Search pages in the site's markup, as GBK bytes, written by the markup
// writer the demo site and the benchmarks use.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/site/site_markup_writer.h"

namespace lumvar::testing {

struct Entry {
    std::string name, type, resource, time, detail;
};

inline std::string entryMarkup(const Entry& e) {
    std::string out;
    site::markup::writeEntry(out, {e.detail, e.name, e.type, e.resource, e.time});
    return out;
}

// A page with the result region holding `entries`, then closing markup.
inline std::string resultsPage(const std::vector<Entry>& entries) {
    std::string page = "<html><body><div class=\"head\">";
    site::markup::writeListHead(page, "Name", "Type", "Resource");
    for (const Entry& e : entries) page += entryMarkup(e);
    page += "</div>\n";
    site::markup::writeRegionEnd(page);
    page += "footer</div></body></html>";
    return page;
}

inline const std::string kNoResultsPage = "<html><body>nothing here</body></html>";

}  // namespace lumvar::testing
