/*
 * Carries the register editor's rows to the camera connection. SendRows sends each prepared
 * payload in order: writes go out as a plain frame, and reads go out as a request that waits for a
 * reply. It stops at the first failure or when asked to. ShowInputError reports a row's bad
 * address or bad data in a message box, and SendWriteEnable sends the opening write-enable
 * message.
 */
#include "service/RegisterEditorIo.h"

#include "camera/CameraSession.h"
#include "camera/ServiceStringIds.h"
#include "res/StringTable.h"
#include "widgets/HostUi.h"

namespace sltx::editor {

void ShowInputError(InputError error) {
    // InputError::None shows no box at all.
    if (error == InputError::None) return;
    const int id = error == InputError::Address ? str::service::kAddressInputError : str::service::kDataInputError;
    GetHostUi().MessageBox(std::string(LoadString(id)), {}, MsgIcon::None, MsgButtons::Ok);
}

RowsResult SendRows(CameraSession& camera, const std::vector<std::string>& payloads, bool read, Area area,
                    const RowProgress& progress, const RowStop& stop) {
    // Progress is reported before each row as done+1 of total, and the stop check is asked only
    // once a row has finished, so a run always tries its first row. With three reads where the
    // second fails, done is 1, data holds one entry and status holds the failure.
    RowsResult result;
    const int total = static_cast<int>(payloads.size());
    for (const std::string& payload : payloads) {
        if (result.done > 0 && stop && stop()) {
            result.stopped = true;
            break;
        }
        if (progress) progress(result.done + 1, total);
        if (read) {
            const Result<std::string> reply = camera.Connection().SendAndReceive(payload);
            if (reply.Failed()) {
                result.status = reply.status;
                break;
            }
            result.data.push_back(DataFromReply(area, reply.value.c_str()));
        } else if (const Status sent = camera.Connection().SendFrame(payload); sent.Failed()) {
            result.status = sent;
            break;
        }
        ++result.done;
    }
    return result;
}

Status SendWriteEnable(CameraSession& camera) { return camera.Connection().SendFrame(WriteEnableMessage()); }

} // namespace sltx::editor
