/*
 * Runs the OLE dialogs through a replaceable service and acts on the answer. OleUIInsertObject
 * asks the service for a choice, writes it back into the request's flags and fields, and creates
 * the object if the flags ask for it. Without an installed service, requests go to one shared
 * scripted instance, whose queued answers are used up in order.
 */
#include "platform/automation/oledialogs.h"

namespace velmora {

namespace {
TOleDialogService* GService = nullptr;
}

TInsertObjectAnswer TScriptedOleDialogs::InsertObject(const TOleUIInsertObject& Request) {
    InsertRequests.push_back(Request.Flags);
    if (FInsert.empty())
        return {};
    TInsertObjectAnswer A = std::move(FInsert.front());
    FInsert.pop_front();
    return A;
}

Cardinal TScriptedOleDialogs::ObjectProperties(TOleUIObjectProps& Request) {
    PropertiesRequests.push_back(Request.Caption);
    if (FProps.empty())
        return OLEUI_CANCEL;
    // Taken off the queue before it runs, so a responder may itself queue another or clear the
    // queue.
    TObjectPropertiesResponder R = std::move(FProps.front());
    FProps.pop_front();
    return R ? R(Request) : OLEUI_CANCEL;
}

void TScriptedOleDialogs::Clear() {
    FInsert.clear();
    FProps.clear();
    InsertRequests.clear();
    PropertiesRequests.clear();
}

TScriptedOleDialogs& ScriptedOleDialogs() {
    static TScriptedOleDialogs Scripted;
    return Scripted;
}

TOleDialogService& OleDialogService() { return GService ? *GService : ScriptedOleDialogs(); }
void SetOleDialogService(TOleDialogService* Service) { GService = Service; }

void ResetOleDialogs() {
    GService = nullptr;
    ScriptedOleDialogs().Clear();
}

Cardinal OleUIInsertObject(TOleUIInsertObject& P) {
    // Outputs are cleared first, so a cancelled request leaves no object or icon from an earlier
    // one.
    P.Object.Reset();
    P.MetaPict.reset();
    P.ScCreate = S_OK;
    TInsertObjectAnswer A = OleDialogService().InsertObject(P);
    if (A.Result != OLEUI_OK)
        return A.Result == 0 ? OLEUI_CANCEL : A.Result;

    // Only the choice bits are replaced; the creation bits are still tested below. Flags 0x44
    // answered with a linked file become 0x58.
    P.Flags &= ~(IOF_SELECTCREATENEW | IOF_SELECTCREATEFROMFILE | IOF_CHECKLINK | IOF_CHECKDISPLAYASICON);
    P.Flags |= A.FromFile ? IOF_SELECTCREATEFROMFILE : IOF_SELECTCREATENEW;
    if (A.FromFile && A.Link)
        P.Flags |= IOF_CHECKLINK;
    P.File = A.File;
    P.ClassID = TCLSID{};
    if (!A.FromFile) {
        P.ScCreate = CLSIDFromProgID(A.ProgID, P.ClassID);
        if (Failed(P.ScCreate))
            return OLEUI_IOERR_SCODEHASERROR;
        if (P.Flags & IOF_CREATENEWOBJECT)
            P.ScCreate = OleCreate(P.ClassID, P.Site.Get(), P.Storage.Get(), P.Object);
    } else if (A.Link && (P.Flags & IOF_CREATELINKOBJECT)) {
        P.ScCreate = OleCreateLinkToFile(A.File, P.Site.Get(), P.Storage.Get(), P.Object);
    } else if (P.Flags & IOF_CREATEFILEOBJECT) {
        P.ScCreate = OleCreateFromFile(A.File, P.Site.Get(), P.Storage.Get(), P.Object);
    }
    if (Failed(P.ScCreate)) {
        P.Object.Reset();
        return OLEUI_IOERR_SCODEHASERROR;
    }
    // For a file the class is known only from the created object, and the icon below is looked up
    // by it.
    if (P.Object)
        P.Object->GetUserClassID(P.ClassID);
    if (A.DisplayAsIcon) {
        P.Flags |= IOF_CHECKDISPLAYASICON;
        P.MetaPict = OleGetIconOfClass(P.ClassID, A.IconLabel);
    }
    return OLEUI_OK;
}

Cardinal OleUIObjectProperties(TOleUIObjectProps& P) {
    if (!P.ObjInfo)
        return OLEUI_CANCEL;
    return OleDialogService().ObjectProperties(P);
}

} // namespace velmora
