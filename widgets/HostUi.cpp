/*
 * Holds the process-wide host in a pointer that starts at a stderr host and returns to it whenever
 * a null host is installed.
 */
#include "widgets/HostUi.h"

#include <cstdio>

namespace sltx {
namespace {
StderrHostUi g_stderrHost;
HostUi* g_host = &g_stderrHost;
} // namespace

HostUi& GetHostUi() { return *g_host; }

void SetHostUi(HostUi* host) { g_host = host ? host : &g_stderrHost; }

MsgResult StderrHostUi::MessageBox(const std::string& text, const std::string& /*caption*/, MsgIcon /*icon*/,
                                   MsgButtons buttons, bool /*hasOwner*/) {
    std::fprintf(stderr, "%s\n", text.c_str());
    // Yes/No and Yes/No/Cancel boxes answer Yes; others answer Ok.
    return (buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel) ? MsgResult::Yes : MsgResult::Ok;
}

void StderrHostUi::SetStatusText(const std::string& /*text*/) {}

} // namespace sltx
