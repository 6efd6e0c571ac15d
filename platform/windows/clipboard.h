// The clipboard: an in-process store of data by format, the platform's calls
// on it, and the class library's TClipboard.
//
// Memory formats hold HGLOBAL blocks and CF_BITMAP / CF_PALETTE hold
// graphics handles: the clipboard owns them once set and frees them when
// emptied. Text set as CF_UNICODETEXT is also available as CF_TEXT
// and CF_OEMTEXT (and the other way round), converted when asked for.
// Registered formats share their ids with registered window messages.
#pragma once

#include "platform/classes/persistent.h"
#include "platform/windows/globalmem.h"
#include "platform/windows/messages.h"

namespace velmora {

inline constexpr UINT CF_TEXT = 1;
inline constexpr UINT CF_BITMAP = 2;
inline constexpr UINT CF_METAFILEPICT = 3;
inline constexpr UINT CF_SYLK = 4;
inline constexpr UINT CF_DIF = 5;
inline constexpr UINT CF_TIFF = 6;
inline constexpr UINT CF_OEMTEXT = 7;
inline constexpr UINT CF_DIB = 8;
inline constexpr UINT CF_PALETTE = 9;
inline constexpr UINT CF_PENDATA = 10;
inline constexpr UINT CF_RIFF = 11;
inline constexpr UINT CF_WAVE = 12;
inline constexpr UINT CF_UNICODETEXT = 13;
inline constexpr UINT CF_ENHMETAFILE = 14;
inline constexpr UINT CF_HDROP = 15;
inline constexpr UINT CF_LOCALE = 16;
inline constexpr UINT CF_DIBV5 = 17;
inline constexpr UINT CF_OWNERDISPLAY = 0x0080;
inline constexpr UINT CF_DSPTEXT = 0x0081;
inline constexpr UINT CF_DSPBITMAP = 0x0082;
inline constexpr UINT CF_PRIVATEFIRST = 0x0200;
inline constexpr UINT CF_PRIVATELAST = 0x02FF;
inline constexpr UINT CF_GDIOBJFIRST = 0x0300;
inline constexpr UINT CF_GDIOBJLAST = 0x03FF;

// One window (or the thread, with null) has the clipboard open at a time.
BOOL OpenClipboard(HWND hWndNewOwner);
BOOL CloseClipboard();
// Needs the clipboard open; frees all data and makes the opener the owner.
BOOL EmptyClipboard();
// Needs the clipboard open (or the owner rendering a delayed format). A null
// handle promises the data: the owner gets WM_RENDERFORMAT when it is asked
// for. Answers the handle, 0 on failure.
THandle SetClipboardData(UINT format, THandle data);
// Needs the clipboard open; the handle stays the clipboard's.
THandle GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
Integer CountClipboardFormats();
// The format after `format` (0 for the first); 0 after the last.
UINT EnumClipboardFormats(UINT format);
// 0xC000..0xFFFF, one id per name (case-insensitive); 0 for an empty name.
UINT RegisterClipboardFormat(const String& name);
// The registered "HTML Format" of browsers and spreadsheets: UTF-8 bytes
// with a zero at the end, behind a header of byte offsets ("StartHTML:" ...).
UINT CF_HTMLFORMAT();
Integer GetClipboardFormatName(UINT format, Char* buffer, Integer maxCount);
String ClipboardFormatName(UINT format); // empty for a predefined or unknown format
HWND GetClipboardOwner();
HWND GetOpenClipboardWindow();
DWORD GetClipboardSequenceNumber();

// A presenter with a desktop clipboard installs this. It runs before the
// store is read (OpenClipboard, and IsClipboardFormatAvailable,
// CountClipboardFormats and EnumClipboardFormats(0) while the clipboard is
// closed) and may put in what another program copied, through the calls
// above; it does not run again while it runs. Null removes it.
using TClipboardRefresh = std::function<void()>;
void SetClipboardRefresh(TClipboardRefresh refresh);

// The class library's clipboard object. Open/Close nest; setting data inside
// an Open...Close empties the clipboard once, so several formats can go in
// together. Every operation opens the clipboard when it is not open and
// raises Exception(SCannotOpenClipboard) when it cannot.
class TClipboard : public TPersistent {
    VELMORA_CLASS(TClipboard, TPersistent)
public:
    TClipboard();
    ~TClipboard() override;

    void Open();
    void Close();
    void Clear();
    Boolean HasFormat(Word format) const;
    THandle GetAsHandle(Word format);
    void SetAsHandle(Word format, THandle value);
    // Copies `size` bytes into a new block set as `format`.
    void SetBuffer(Word format, const void* buffer, Integer size);
    String GetAsText();
    void SetAsText(const String& value);
    // Copies at most size-1 characters and a zero; answers the count copied.
    Integer GetTextBuf(Char* buffer, Integer size);
    void SetTextBuf(const Char* buffer);
    Integer GetFormatCount() const;
    Word GetFormats(Integer index) const;

private:
    void Adding();

    Integer FOpenRefCount = 0;
    Boolean FEmptied = false;
};

// The one clipboard object, made on first use.
TClipboard* Clipboard();
// Replaces it (the caller owns the old one, which is answered).
TClipboard* SetClipboard(TClipboard* NewClipboard);

} // namespace velmora
