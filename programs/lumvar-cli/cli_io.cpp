/*
 * Writes messages to stderr and output to stdout, with StdoutWriter remembering the first failure
 * so that close can report it for all the writes before it.
 */
#include "programs/lumvar-cli/cli_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/net/request_rules.h"
#include "core/text/codepage.h"
#include "core/text/text_ops.h"
#include "programs/lumvar-cli/cli_output.h"

namespace lumvar::cli {

void printError(std::string_view text) {
    std::fprintf(stderr, "lumvar-cli: %.*s\n", static_cast<int>(text.size()), text.data());
}

std::string quoted(std::string_view gbkText) {
    // Masking runs on the whole text before the cut, so the cut cannot split a "user:password@"
    // and leave part of it in view.
    const std::string masked = net::maskedAddress(gbkText);
    const std::string_view gbk = masked;
    const std::string_view excerpt = text::excerptOf(gbk, kQuoteLimit);
    std::string text = escapedField(text::gbkToUtf8(excerpt));
    return excerpt.size() < gbk.size() ? text + "..." : text;
}

void StdoutWriter::check(bool done) {
    // errno is saved for the first failure only, so check must directly follow the call it judges.
    if (!done && m_ok) m_error = errno;
    m_ok = m_ok && done;
}

bool StdoutWriter::write(std::string_view text) {
    if (!m_ok) return false;
    check(std::fwrite(text.data(), 1, text.size(), stdout) == text.size());
    if (m_ok) check(std::fflush(stdout) == 0);
    return m_ok;
}

bool StdoutWriter::close() {
    if (m_ok) check(std::fflush(stdout) == 0);
    // Closed even after a failure, so nothing is flushed again at exit.
    check(std::fclose(stdout) == 0);
    if (m_ok) return true;
    printError(std::string("cannot write the output: ") + std::strerror(m_error));
    return false;
}

bool writeAll(std::string_view out) {
    StdoutWriter writer;
    // The result can be ignored because close reports an earlier failure as well.
    writer.write(out);
    return writer.close();
}

}  // namespace lumvar::cli
