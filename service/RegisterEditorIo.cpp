#include "service/RegisterEditorIo.h"

#include "camera/Camera.h"
#include "platform/HostUi.h"
#include "res/StringTable.h"
#include "service/ServiceStringIds.h"

namespace sltx::editor {

void ShowInputError(InputError error) {
    if (error == InputError::None) return;
    const int id = error == InputError::Address ? str::service::kAddressInputError : str::service::kDataInputError;
    GetHostUi().MessageBox(std::string(LoadString(id)), {}, MsgIcon::None, MsgButtons::Ok);
}

RowOutcome WriteRow(Camera& camera, Mode mode, Area area, std::string_view address, std::string_view data) {
    const BuildResult message = BuildWriteMessage(mode, area, address, data);
    if (!message.ok()) {
        ShowInputError(message.error);
        return RowOutcome::InputError;
    }
    if (camera.SendFrame(message.payload.c_str()) < 0) {
        camera.ShowStatusError();
        return RowOutcome::CommFailed;
    }
    return RowOutcome::Done;
}

RowOutcome ReadRow(Camera& camera, Mode mode, Area area, std::string_view address, std::string& data) {
    const BuildResult message = BuildReadMessage(mode, area, address);
    if (!message.ok()) {
        ShowInputError(message.error);
        return RowOutcome::InputError;
    }
    char reply[proto::kReplyDataLength + 1] = {};
    if (camera.SendAndReceive(message.payload.c_str(), reply) < 0) {
        camera.ShowStatusError();
        return RowOutcome::CommFailed;
    }
    data = DataFromReply(area, reply);
    return RowOutcome::Done;
}

void SendWriteEnable(Camera& camera) {
    if (camera.SendFrame(WriteEnableMessage().c_str()) < 0) camera.ShowStatusError();
}

} // namespace sltx::editor
