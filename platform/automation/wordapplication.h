// The Office automation wrapper: a component that connects to an
// automation server (TOleServer) and, on it, the word processor's
// application class with typed access to its documents (TWordApplication,
// WordDocuments, WordDocument, WordProofreadingErrors). Every call goes
// late-bound to the server's objects, so the wrapper works on the
// word-processor stand-in (wordprocessor.h) as on any server answering the
// same member names. Failures of a call come back as the server's
// EOleSysError or EOleException.
#pragma once

#include "platform/automation/dispatch.h"
#include "platform/classes/component.h"

namespace velmora {

enum TConnectKind { ckRunningOrNew, ckNewInstance, ckRunningInstance, ckRemote, ckAttachToInterface };

// The class a server component creates and the interface it is used through.
struct TServerData {
    TCLSID ClassID{};
    TIID IntfIID{};
};

// The system's code for "no running object of that class".
inline constexpr HRESULT MK_E_UNAVAILABLE = HRESULT(0x800401E3);

class TOleServer : public TComponent {
    VELMORA_CLASS(TOleServer, TComponent)
public:
    explicit TOleServer(TComponent* AOwner);
    ~TOleServer() override;

    TConnectKind GetConnectKind() const { return FConnectKind; }
    void SetConnectKind(TConnectKind Value) { FConnectKind = Value; }
    // Asks GetServer for the server's object and keeps its dispatch
    // interface; no object (an attach-to-interface kind) leaves the
    // component unconnected. EOleSysError E_NOINTERFACE for an object
    // without a dispatch interface. Nothing happens when connected.
    virtual void Connect();
    // Uses Server as the connection (ckAttachToInterface).
    void ConnectTo(const TComPtr<IDispatch>& Server);
    // Lets the server go: its last reference ends it.
    virtual void Disconnect();
    Boolean GetConnected() const { return bool(FIntf); }
    const TServerData& GetServerData() const { return FServerData; }

protected:
    // The server's object for the connection kind: a new instance for
    // ckNewInstance and ckRunningOrNew (the stand-in keeps no table of
    // running objects); EOleSysError MK_E_UNAVAILABLE for a running or
    // remote instance; null for ckAttachToInterface.
    virtual TComPtr<IUnknown> GetServer();
    // The connected server; EOleError when there is none.
    const TComPtr<IDispatch>& Intf() const;

    TServerData FServerData;

private:
    TConnectKind FConnectKind = ckRunningOrNew;
    TComPtr<IDispatch> FIntf;
};

// A collection's count of proofreading errors.
class WordProofreadingErrors {
public:
    explicit WordProofreadingErrors(OleVariant Disp) : FDisp(std::move(Disp)) {}
    Integer GetCount() const;

private:
    OleVariant FDisp;
};

class WordDocument {
public:
    explicit WordDocument(OleVariant Disp) : FDisp(std::move(Disp)) {}
    String GetName() const;
    String GetFullName() const;
    WordProofreadingErrors GetSpellingErrors() const;
    WordProofreadingErrors GetGrammaticalErrors() const;
    // The proofing pass: the spelling dialog over the document.
    void CheckSpelling() const;
    void Save() const;
    void Close(const OleVariant& SaveChanges, const OleVariant& OriginalFormat, const OleVariant& RouteDocument) const;
    const OleVariant& GetDefaultInterface() const { return FDisp; }

private:
    OleVariant FDisp;
};

class WordDocuments {
public:
    explicit WordDocuments(OleVariant Disp) : FDisp(std::move(Disp)) {}
    Integer GetCount() const;
    WordDocument Item(Integer Index) const;
    WordDocument Open(const OleVariant& FileName, const OleVariant& ConfirmConversions, const OleVariant& ReadOnly,
                      const OleVariant& AddToRecentFiles, const OleVariant& PasswordDocument,
                      const OleVariant& PasswordTemplate, const OleVariant& Revert,
                      const OleVariant& WritePasswordDocument, const OleVariant& WritePasswordTemplate,
                      const OleVariant& Format, const OleVariant& Encoding, const OleVariant& Visible) const;

private:
    OleVariant FDisp;
};

// The word processor's application. A new component creates the
// word-processor application class (CLSID_WordProcessorApplication).
class TWordApplication : public TOleServer {
    VELMORA_CLASS(TWordApplication, TOleServer)
public:
    explicit TWordApplication(TComponent* AOwner);

    // The connected application object; EOleError when not connected.
    OleVariant GetDefaultInterface() const;
    Integer GetWindowState() const;
    void SetWindowState(Integer Value);
    Boolean GetVisible() const;
    void SetVisible(Boolean Value);
    WordDocuments GetDocuments() const;
    WordDocument GetActiveDocument() const;
    void Quit(const OleVariant& SaveChanges, const OleVariant& OriginalFormat, const OleVariant& RouteDocument);
};

} // namespace velmora
