/*
 * Converts between an embedded object and its RTF group in a text run. One direction saves the
 * object into a storage in memory and writes those bytes as hex; the other decodes the hex, opens
 * the storage and loads the object from it. The first throws on failure, the second answers a
 * result code.
 */
#include "platform/automation/richobject.h"

#include "platform/automation/oleerrors.h"
#include "platform/rtl/unicode.h"

#include <string>

namespace velmora {

TRichObject RichObjectOf(IOleObject* Object, TSize Size) {
    if (!Object)
        throw EOleSysError(String(), E_POINTER);
    TComPtr<ILockBytes> Bytes = CreateILockBytesOnMemory();
    TComPtr<IStorage> Stg;
    OleCheck(StgCreateDocfileOnILockBytes(Bytes.Get(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, Stg));
    OleCheck(OleSave(Object, Stg.Get()));
    TCLSID Class;
    OleCheck(Object->GetUserClassID(Class));
    String ProgID;
    // The group names the class by ProgID, so an object whose class has none cannot be written and
    // this throws.
    OleCheck(ProgIDFromCLSID(Class, ProgID));
    const bool Linked = bool(QueryAs<IOleLink>(Object));

    static const char Hex[] = "0123456789abcdef";
    std::string Rtf = std::string("{\\object") + (Linked ? "\\objautlink" : "\\objemb") + "{\\*\\objclass " +
                      StringToUtf8(ProgID) + "}\\objw" + std::to_string(Size.cx) + "\\objh" +
                      std::to_string(Size.cy) + "{\\*\\objdata ";
    const TBytes& B = Bytes->Bytes();
    for (std::size_t I = 0; I < B.size(); ++I) {
        // Breaks the line after every 64 bytes, that is 128 hex digits; the reader skips such
        // white space.
        if (I && I % 64 == 0)
            Rtf += "\r\n";
        Rtf += Hex[B[I] >> 4];
        Rtf += Hex[B[I] & 15];
    }
    Rtf += "}}";
    TRichObject Run;
    Run.Kind = TRichObject::okOpaque;
    Run.Raw = std::move(Rtf);
    return Run;
}

HRESULT OleObjectOf(const TRichObject& Run, IOleClientSite* Site, TComPtr<IOleObject>& Object,
                    TComPtr<IStorage>* Storage) {
    Object.Reset();
    if (Storage)
        Storage->Reset();
    const std::string& R = Run.Raw;
    // Searching backwards from position 0 can match only there, so this is a test for the prefix.
    if (Run.Kind != TRichObject::okOpaque || R.rfind("{\\object", 0) != 0)
        return STG_E_INVALIDHEADER;
    std::size_t P = R.find("{\\*\\objdata");
    if (P == std::string::npos)
        return STG_E_INVALIDHEADER;
    // The length of the "{\*\objdata" just found.
    P += 11;
    TBytes Data;
    // The first digit of a pair while it waits for its second, or -1 for none: "d0" stores 13,
    // then adds the byte 208.
    int High = -1;
    for (; P < R.size() && R[P] != '}'; ++P) {
        char C = R[P];
        if (C == ' ' || C == '\r' || C == '\n' || C == '\t')
            continue;
        int V = C >= '0' && C <= '9' ? C - '0' : C >= 'a' && C <= 'f' ? C - 'a' + 10 : C >= 'A' && C <= 'F' ? C - 'A' + 10 : -1;
        if (V < 0)
            return STG_E_INVALIDHEADER;
        if (High < 0) {
            High = V;
        } else {
            Data.push_back(Byte(High << 4 | V));
            High = -1;
        }
    }
    // Either the closing brace is missing or a digit was left without its partner.
    if (P == R.size() || High >= 0)
        return STG_E_INVALIDHEADER;
    TComPtr<ILockBytes> Bytes = CreateILockBytesOnMemory(std::move(Data));
    TComPtr<IStorage> Stg;
    HRESULT Hr = StgOpenStorageOnILockBytes(Bytes.Get(), STGM_READWRITE | STGM_SHARE_EXCLUSIVE, Stg);
    if (Failed(Hr))
        return Hr;
    // Handed over before loading, so the caller has the storage even when OleLoad then fails.
    if (Storage)
        *Storage = Stg;
    return OleLoad(Stg.Get(), Site, Object);
}

} // namespace velmora
