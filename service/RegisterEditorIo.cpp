#include "service/RegisterEditorIo.h"

#include "camera/CameraSession.h"
#include "widgets/HostUi.h"
#include "document/StatusErrorBox.h"
#include "res/StringTable.h"
#include "camera/ServiceStringIds.h"

namespace sltx::editor {

void ShowInputError(InputError error) {
    if (error == InputError::None) return;
    const int id = error == InputError::Address ? str::service::kAddressInputError : str::service::kDataInputError;
    GetHostUi().MessageBox(std::string(LoadString(id)), {}, MsgIcon::None, MsgButtons::Ok);
}

RowOutcome WriteRow(CameraSession& camera, Mode mode, Area area, std::string_view address, std::string_view data) {
    const BuildResult message = BuildWriteMessage(mode, area, address, data);
    if (!message.ok()) {
        ShowInputError(message.error);
        return RowOutcome::InputError;
    }
    if (const Status sent = camera.Connection().SendFrame(message.payload); sent.Failed()) {
        ShowStatusError(sent);
        return RowOutcome::CommFailed;
    }
    return RowOutcome::Done;
}

RowOutcome ReadRow(CameraSession& camera, Mode mode, Area area, std::string_view address, std::string& data) {
    const BuildResult message = BuildReadMessage(mode, area, address);
    if (!message.ok()) {
        ShowInputError(message.error);
        return RowOutcome::InputError;
    }
    const Result<std::string> reply = camera.Connection().SendAndReceive(message.payload);
    if (reply.Failed()) {
        ShowStatusError(reply.status);
        return RowOutcome::CommFailed;
    }
    data = DataFromReply(area, reply.value.c_str());
    return RowOutcome::Done;
}

void SendWriteEnable(CameraSession& camera) {
    if (const Status sent = camera.Connection().SendFrame(WriteEnableMessage()); sent.Failed()) ShowStatusError(sent);
}

} // namespace sltx::editor
