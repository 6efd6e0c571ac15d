/*
 * Connects a component to an automation server and forwards typed calls to it by member name.
 * Connect gets an object from GetServer and keeps its IDispatch in FIntf; the application's
 * members reach it through GetDefaultInterface and Intf, so they throw EOleError until a
 * connection exists. Members that yield objects wrap the returned variant in another typed class,
 * which leads from application to documents to one document to its error counts. Names and
 * argument order are only resolved at run time, so they must match what the server defines.
 */
#include "platform/automation/wordapplication.h"

#include "platform/automation/comobj.h"
#include "platform/automation/oleerrors.h"
#include "platform/automation/wordprocessor.h"

namespace velmora {

TOleServer::TOleServer(TComponent* AOwner) : TComponent(AOwner) {}

// During destruction the virtual call reaches TOleServer's own Disconnect; an override in a
// derived class does not run here.
TOleServer::~TOleServer() { Disconnect(); }

TComPtr<IUnknown> TOleServer::GetServer() {
    switch (FConnectKind) {
    case ckNewInstance:
    case ckRunningOrNew: {
        void* P = nullptr;
        OleCheck(CoCreateInstance(FServerData.ClassID, IID_IUnknown, &P));
        return TComPtr<IUnknown>::Attach(static_cast<IUnknown*>(P));
    }
    case ckRunningInstance:
    case ckRemote: throw EOleSysError(String(), MK_E_UNAVAILABLE);
    case ckAttachToInterface: break;
    }
    return nullptr;
}

// FIntf is set only as the last step, so when GetServer throws or the object has no dispatch
// interface the component stays unconnected and Connect can be tried again.
void TOleServer::Connect() {
    if (FIntf)
        return;
    TComPtr<IUnknown> Server = GetServer();
    if (!Server)
        return;
    TComPtr<IDispatch> Disp = QueryAs<IDispatch>(Server);
    if (!Disp)
        throw EOleSysError(String(), E_NOINTERFACE);
    FIntf = Disp;
}

// Replaces a current connection without going through Disconnect, and does not look at the
// connection kind. A null Server leaves the component unconnected.
void TOleServer::ConnectTo(const TComPtr<IDispatch>& Server) { FIntf = Server; }

void TOleServer::Disconnect() { FIntf.Reset(); }

const TComPtr<IDispatch>& TOleServer::Intf() const {
    if (!FIntf)
        throw EOleError(u"The server " + ClassName() + u" is not connected");
    return FIntf;
}

Integer WordProofreadingErrors::GetCount() const { return FDisp.Get(u"Count").AsVariant().AsInteger(); }

String WordDocument::GetName() const { return FDisp.Get(u"Name").AsVariant().AsString(); }
String WordDocument::GetFullName() const { return FDisp.Get(u"FullName").AsVariant().AsString(); }
WordProofreadingErrors WordDocument::GetSpellingErrors() const {
    return WordProofreadingErrors(FDisp.Get(u"SpellingErrors"));
}
WordProofreadingErrors WordDocument::GetGrammaticalErrors() const {
    return WordProofreadingErrors(FDisp.Get(u"GrammaticalErrors"));
}
void WordDocument::CheckSpelling() const { FDisp.Call(u"CheckSpelling"); }
void WordDocument::Save() const { FDisp.Call(u"Save"); }
// The arguments go by position. The document object in wordprocessor.cpp saves first when
// SaveChanges is -1 and reads neither of the other two.
void WordDocument::Close(const OleVariant& SaveChanges, const OleVariant& OriginalFormat,
                         const OleVariant& RouteDocument) const {
    FDisp.Call(u"Close", {SaveChanges, OriginalFormat, RouteDocument});
}

Integer WordDocuments::GetCount() const { return FDisp.Get(u"Count").AsVariant().AsInteger(); }
// The index starts at 1 on the server in wordprocessor.cpp: 1 is the first document, and 0 or a
// number above GetCount fails.
WordDocument WordDocuments::Item(Integer Index) const { return WordDocument(FDisp.Call(u"Item", {Index})); }
WordDocument WordDocuments::Open(const OleVariant& FileName, const OleVariant& ConfirmConversions,
                                 const OleVariant& ReadOnly, const OleVariant& AddToRecentFiles,
                                 const OleVariant& PasswordDocument, const OleVariant& PasswordTemplate,
                                 const OleVariant& Revert, const OleVariant& WritePasswordDocument,
                                 const OleVariant& WritePasswordTemplate, const OleVariant& Format,
                                 const OleVariant& Encoding, const OleVariant& Visible) const {
    return WordDocument(FDisp.Call(u"Open", {FileName, ConfirmConversions, ReadOnly, AddToRecentFiles,
                                             PasswordDocument, PasswordTemplate, Revert, WritePasswordDocument,
                                             WritePasswordTemplate, Format, Encoding, Visible}));
}

TWordApplication::TWordApplication(TComponent* AOwner) : TOleServer(AOwner) {
    // Has to be filled in before Connect, because GetServer creates the object from ClassID.
    FServerData = {CLSID_WordProcessorApplication, IID_IDispatch};
}

OleVariant TWordApplication::GetDefaultInterface() const { return OleVariant(Intf()); }
Integer TWordApplication::GetWindowState() const {
    return GetDefaultInterface().Get(u"WindowState").AsVariant().AsInteger();
}
void TWordApplication::SetWindowState(Integer Value) { GetDefaultInterface().Set(u"WindowState", Value); }
Boolean TWordApplication::GetVisible() const { return GetDefaultInterface().Get(u"Visible").AsVariant().AsBoolean(); }
void TWordApplication::SetVisible(Boolean Value) { GetDefaultInterface().Set(u"Visible", Value); }
WordDocuments TWordApplication::GetDocuments() const { return WordDocuments(GetDefaultInterface().Get(u"Documents")); }
WordDocument TWordApplication::GetActiveDocument() const {
    return WordDocument(GetDefaultInterface().Get(u"ActiveDocument"));
}
// Leaves FIntf set, so GetConnected still answers true afterwards; Disconnect is what releases the
// reference.
void TWordApplication::Quit(const OleVariant& SaveChanges, const OleVariant& OriginalFormat,
                            const OleVariant& RouteDocument) {
    GetDefaultInterface().Call(u"Quit", {SaveChanges, OriginalFormat, RouteDocument});
}

} // namespace velmora
