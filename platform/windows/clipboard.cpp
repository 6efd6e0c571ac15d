/*
 * Stores clipboard data as a list of entries, one per format, in a static state that the free
 * functions and TClipboard share. A writer opens, empties, sets its formats and closes; setting
 * text also adds empty entries for the text formats it can be converted to. GetClipboardData fills
 * an empty entry when it is asked for, by converting the real text or by sending the owner window
 * a render message. TClipboard wraps these calls in counted opens, and an installed refresh
 * callback can update the store before it is read.
 */
#include "platform/windows/clipboard.h"

#include "platform/graphics/gdiobjects.h"
#include "platform/rtl/encoding.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/resstrings.h"
#include "platform/windows/window_internal.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace velmora {

using namespace wnd_detail;

namespace {

struct TEntry {
    UINT Format = 0;
    THandle Data = 0;   // 0: promised (delayed rendering)
    // Marks an entry derived from real text: it is filled by conversion, not by the owner, and is
    // dropped when new text is set.
    bool Synthesized = false;
};

struct TClipState {
    bool Open = false;
    HWND OpenBy = nullptr;
    HWND Owner = nullptr;
    std::vector<TEntry> Entries; // in the order set
    // Goes up on each emptying and each newly set format. Filling a promise during rendering,
    // converting text and ResetClipboard leave it alone.
    DWORD Sequence = 1;
    UINT Rendering = 0;          // the format the owner is rendering now
    TClipboard* Object = nullptr;
    TClipboardRefresh Refresh;   // installed by a presenter, kept across resets
    bool Refreshing = false;
};

TClipState& State() {
    static TClipState s;
    return s;
}

// Graphics formats hold graphics handles.
bool IsMemoryFormat(UINT f) {
    // FreeData passes what is not excluded here to GlobalFree, so a new format that holds a
    // graphics handle must be added to this list.
    return f != CF_BITMAP && f != CF_PALETTE && f != CF_ENHMETAFILE && f != CF_DSPBITMAP &&
           !(f >= CF_GDIOBJFIRST && f <= CF_GDIOBJLAST);
}

bool IsTextFormat(UINT f) { return f == CF_TEXT || f == CF_UNICODETEXT || f == CF_OEMTEXT; }

TEntry* FindEntry(UINT f) {
    for (TEntry& e : State().Entries)
        if (e.Format == f) return &e;
    return nullptr;
}

// The clipboard owns what was set on it: memory blocks, and the bitmaps and
// palettes of the graphics formats.
void FreeData(TEntry& e) {
    if (e.Data && IsMemoryFormat(e.Format))
        GlobalFree(e.Data);
    else if (e.Data && (e.Format == CF_BITMAP || e.Format == CF_DSPBITMAP || e.Format == CF_PALETTE))
        DeleteObject(reinterpret_cast<HGDIOBJ>(e.Data));
    e.Data = 0;
}

// ---- text conversions: ANSI text in the ANSI code page, OEM text keeps ASCII only

const TEncoding* EncodingOf(UINT f) { return f == CF_OEMTEXT ? TEncoding::ASCII() : TEncoding::ANSI(); }

// Reads up to the first zero or the end of the block, so a block without a terminator is not
// overrun. A block that cannot be locked gives an empty string.
String TextOf(UINT f, THandle h) {
    const auto* p = static_cast<const Byte*>(GlobalLock(h));
    if (!p) return String();
    const std::size_t size = GlobalSize(h);
    String out;
    if (f == CF_UNICODETEXT) {
        // Takes whole 2-byte units only: a 5-byte block is read at offsets 0 and 2, and the odd
        // last byte is ignored.
        for (std::size_t i = 0; i + 1 < size; i += 2) {
            Char c;
            std::memcpy(&c, p + i, 2);
            if (!c) break;
            out.push_back(c);
        }
    } else {
        std::size_t n = 0;
        while (n < size && p[n]) ++n;
        out = EncodingOf(f)->GetString(p, n);
    }
    GlobalUnlock(h);
    return out;
}

HGLOBAL BlockOfText(UINT f, const String& s) {
    if (f == CF_UNICODETEXT) {
        // GHND zeroes the block, so the extra character is already the terminator and only the
        // text is copied: "ab" takes 6 bytes, the last 2 left zero.
        HGLOBAL h = GlobalAlloc(GHND, (s.size() + 1) * 2);
        std::memcpy(GlobalLock(h), s.data(), s.size() * 2);
        GlobalUnlock(h);
        return h;
    }
    const TBytes bytes = EncodingOf(f)->GetBytes(s);
    HGLOBAL h = GlobalAlloc(GHND, bytes.size() + 1);
    if (!bytes.empty()) std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
    GlobalUnlock(h);
    return h;
}

// The id is fixed; it does not depend on the text it accompanies.
HGLOBAL LocaleBlock() {
    HGLOBAL h = GlobalAlloc(GHND, 4);
    const DWORD lcid = 0x0409;
    std::memcpy(GlobalLock(h), &lcid, 4);
    GlobalUnlock(h);
    return h;
}

// Adds the text formats that a text format brings along.
void Synthesize() {
    auto& es = State().Entries;
    const TEntry* text = nullptr;
    for (const TEntry& e : es)
        if (!e.Synthesized && IsTextFormat(e.Format)) {
            text = &e;
            break;
        }
    if (!text) return;
    // The first real text entry decides what is missing. CF_UNICODETEXT set on an empty clipboard
    // gives 13, 1, 7, 16, the last three without data until asked for.
    const UINT have = text->Format;
    std::vector<UINT> add;
    for (UINT f : {CF_UNICODETEXT, CF_TEXT, CF_OEMTEXT, CF_LOCALE})
        if (f != have && !FindEntry(f)) add.push_back(f);
    for (UINT f : add) es.push_back({f, 0, true});
}

// Fills an entry once; later reads reuse its data. An entry stays at 0 when the owner window is
// gone or does not deliver.
void Render(TEntry& e) {
    TClipState& s = State();
    if (e.Data) return;
    if (e.Synthesized) {
        if (e.Format == CF_LOCALE) {
            e.Data = LocaleBlock();
            return;
        }
        for (TEntry& src : s.Entries)
            if (!src.Synthesized && IsTextFormat(src.Format)) {
                // The source text may itself be a promise, so the owner has to deliver it before
                // it can be converted.
                if (!src.Data) Render(src);
                if (src.Data) e.Data = BlockOfText(e.Format, TextOf(src.Format, src.Data));
                return;
            }
        return;
    }
    if (!IsWindow(s.Owner)) return;
    const UINT f = e.Format;
    // Lets SetClipboardData recognise the owner's answer as this promise being filled, and accept
    // it even if the clipboard is closed.
    s.Rendering = f;
    Send(s.Owner, WM_RENDERFORMAT, f, 0);
    State().Rendering = 0;
}

// Lets the desktop's clipboard update the store before it is read.
void RefreshFromDesktop() {
    // Does nothing while the clipboard is open, so the data cannot change under whoever opened it.
    // The Refreshing flag stops the callback's own clipboard calls from starting it again.
    TClipState& s = State();
    if (!s.Refresh || s.Refreshing || s.Open) return;
    s.Refreshing = true;
    // Clears the flag even when the callback throws; otherwise no later refresh would run.
    struct TDone {
        ~TDone() { State().Refreshing = false; }
    } done;
    // Runs a copy, so the callback may replace or remove itself through SetClipboardRefresh while
    // it is running.
    const TClipboardRefresh refresh = s.Refresh;
    refresh();
}

} // namespace

namespace wnd_detail {

// A dying window gives up the open clipboard and its ownership, but the data stays. Promises it
// never filled now read as 0.
void ClipboardWindowDestroyed(HWND h) {
    TClipState& s = State();
    if (s.Open && s.OpenBy == h) {
        s.Open = false;
        s.OpenBy = nullptr;
    }
    if (s.Owner == h) s.Owner = nullptr;
}

void ResetClipboard() {
    TClipState& s = State();
    for (TEntry& e : s.Entries) FreeData(e);
    s.Entries.clear();
    s.Open = false;
    s.OpenBy = s.Owner = nullptr;
    s.Rendering = 0;
    // Open is already false here, so the destructor's CloseClipboard has nothing left to close.
    delete s.Object;
    s.Object = nullptr;
}

} // namespace wnd_detail

BOOL OpenClipboard(HWND hWndNewOwner) {
    RefreshFromDesktop();
    TClipState& s = State();
    if (hWndNewOwner && !IsWindow(hWndNewOwner)) return FALSE;
    // The same window may open again, but opens are not counted here: one CloseClipboard ends them
    // all. Nesting is TClipboard's job.
    if (s.Open && s.OpenBy != hWndNewOwner) return FALSE;
    s.Open = true;
    s.OpenBy = hWndNewOwner;
    return TRUE;
}

BOOL CloseClipboard() {
    TClipState& s = State();
    if (!s.Open) return FALSE;
    s.Open = false;
    s.OpenBy = nullptr;
    return TRUE;
}

BOOL EmptyClipboard() {
    TClipState& s = State();
    if (!s.Open) return FALSE;
    const HWND oldOwner = s.Owner;
    // Tells the previous owner while the entries still exist. An owner that is emptying its own
    // clipboard gets no message.
    if (oldOwner && oldOwner != s.OpenBy && IsWindow(oldOwner)) Send(oldOwner, WM_DESTROYCLIPBOARD);
    for (TEntry& e : s.Entries) FreeData(e);
    s.Entries.clear();
    // Opening with null therefore leaves the clipboard without an owner, and nobody to render
    // promises.
    s.Owner = s.OpenBy;
    ++s.Sequence;
    return TRUE;
}

THandle SetClipboardData(UINT format, THandle data) {
    TClipState& s = State();
    if (format == 0) return 0;
    if (!s.Open && s.Rendering != format) return 0;
    // Real data replaces what was there, synthesized text included.
    auto& es = s.Entries;
    for (auto it = es.begin(); it != es.end(); ++it)
        if (it->Format == format) {
            // Setting the handle already stored must not free it, as it is about to be stored
            // again.
            if (it->Data != data) FreeData(*it);
            const bool wasPromise = !it->Synthesized && s.Rendering == format;
            if (wasPromise) {
                // Filled in place: the entry keeps its position in the format order, and
                // references Render holds into the list stay valid.
                it->Data = data;
                return data;
            }
            es.erase(it);
            break;
        }
    // New text makes earlier conversions stale, so they are freed and Synthesize adds them afresh.
    // Setting CF_TEXT after CF_UNICODETEXT leaves both as real entries, followed by new empty ones
    // for 7 and 16.
    if (IsTextFormat(format))
        es.erase(std::remove_if(es.begin(), es.end(),
                                [](TEntry& e) {
                                    if (!e.Synthesized) return false;
                                    FreeData(e);
                                    return true;
                                }),
                 es.end());
    es.push_back({format, data, false});
    Synthesize();
    ++s.Sequence;
    return data ? data : 0;
}

THandle GetClipboardData(UINT format) {
    TClipState& s = State();
    if (!s.Open) return 0;
    TEntry* e = FindEntry(format);
    if (!e) return 0;
    Render(*e);
    // Rendering can run the owner's code, which may change the list, so the entry is looked up
    // again instead of trusting the old pointer.
    e = FindEntry(format);
    return e ? e->Data : 0;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    RefreshFromDesktop();
    return FindEntry(format) ? TRUE : FALSE;
}

Integer CountClipboardFormats() {
    RefreshFromDesktop();
    return Integer(State().Entries.size());
}

UINT EnumClipboardFormats(UINT format) {
    if (format == 0) RefreshFromDesktop();
    const auto& es = State().Entries;
    if (format == 0) return es.empty() ? 0 : es.front().Format;
    // Stops one short of the end, so the last format and an unknown one both answer 0. With 13, 1,
    // 7, 16 stored, 13 gives 1 and 16 gives 0.
    for (size_t i = 0; i + 1 < es.size(); ++i)
        if (es[i].Format == format) return es[i + 1].Format;
    return 0;
}

void SetClipboardRefresh(TClipboardRefresh refresh) { State().Refresh = std::move(refresh); }

UINT RegisterClipboardFormat(const String& name) { return RegisterAtom(name); }

// The range check comes before the cast, which would otherwise cut 0x1C001 down to 0xC001 and name
// another format.
String ClipboardFormatName(UINT format) { return format <= 0xFFFF ? AtomName(Word(format)) : String(); }

Integer GetClipboardFormatName(UINT format, Char* buffer, Integer maxCount) {
    if (!buffer || maxCount <= 0) return 0;
    const String name = ClipboardFormatName(format);
    const Integer n = std::min<Integer>(Integer(name.size()), maxCount - 1);
    std::copy_n(name.data(), n, buffer);
    buffer[n] = 0;
    return n;
}

UINT CF_HTMLFORMAT() { return RegisterClipboardFormat(u"HTML Format"); }

HWND GetClipboardOwner() { return IsWindow(State().Owner) ? State().Owner : nullptr; }

HWND GetOpenClipboardWindow() { return State().Open && IsWindow(State().OpenBy) ? State().OpenBy : nullptr; }

DWORD GetClipboardSequenceNumber() { return State().Sequence; }

// ---- TClipboard

TClipboard::TClipboard() = default;

TClipboard::~TClipboard() {
    if (FOpenRefCount > 0) CloseClipboard();
}

void TClipboard::Open() {
    if (FOpenRefCount == 0) {
        if (!OpenClipboard(nullptr)) throw Exception(SCannotOpenClipboard);
        // Only the outermost Open starts a new round of setting; nested ones keep the flag, so
        // formats already added survive.
        FEmptied = false;
    }
    ++FOpenRefCount;
}

void TClipboard::Close() {
    if (FOpenRefCount == 0) return;
    if (--FOpenRefCount == 0) CloseClipboard();
}

void TClipboard::Clear() {
    Open();
    EmptyClipboard();
    Close();
}

void TClipboard::Adding() {
    // The first format set in a round empties the clipboard and later ones join it. A SetAsHandle
    // outside any Open is a round of its own and replaces everything.
    if (FOpenRefCount != 0 && !FEmptied) {
        Clear();
        FEmptied = true;
    }
}

Boolean TClipboard::HasFormat(Word format) const { return IsClipboardFormatAvailable(format) != 0; }

// The handle still belongs to the clipboard after Close. It is valid until that format is replaced
// or the clipboard emptied, so copy data that must last longer.
THandle TClipboard::GetAsHandle(Word format) {
    Open();
    THandle h = GetClipboardData(format);
    Close();
    return h;
}

void TClipboard::SetAsHandle(Word format, THandle value) {
    Open();
    // Balances the Open on every way out, including an exception.
    struct TCloser {
        TClipboard* C;
        ~TCloser() { C->Close(); }
    } closer{this};
    Adding();
    SetClipboardData(format, value);
}

void TClipboard::SetBuffer(Word format, const void* buffer, Integer size) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size_t(std::max(size, 0)));
    if (size > 0 && buffer) std::memcpy(GlobalLock(h), buffer, size_t(size));
    GlobalUnlock(h);
    SetAsHandle(format, h);
}

String TClipboard::GetAsText() {
    Open();
    struct TCloser {
        TClipboard* C;
        ~TCloser() { C->Close(); }
    } closer{this};
    THandle h = GetClipboardData(CF_UNICODETEXT);
    return h ? TextOf(CF_UNICODETEXT, h) : String();
}

void TClipboard::SetAsText(const String& value) {
    // Text ends at its first zero character; without one, find answers npos and substr keeps it
    // all.
    const String text = value.substr(0, value.find(u'\0'));
    // The size counts the terminator: "abc" is stored as (3 + 1) * 2 = 8 bytes.
    SetBuffer(CF_UNICODETEXT, text.c_str(), Integer((text.size() + 1) * sizeof(Char)));
}

Integer TClipboard::GetTextBuf(Char* buffer, Integer size) {
    if (!buffer || size <= 0) return 0;
    const String text = GetAsText();
    // Leaves room for the zero: "hello" into a buffer of 4 gives "hel" and answers 3.
    const Integer n = std::min<Integer>(Integer(text.size()), size - 1);
    std::copy_n(text.data(), n, buffer);
    buffer[n] = 0;
    return n;
}

void TClipboard::SetTextBuf(const Char* buffer) { SetAsText(buffer ? String(buffer) : String()); }

Integer TClipboard::GetFormatCount() const { return CountClipboardFormats(); }

Word TClipboard::GetFormats(Integer index) const {
    UINT f = 0;
    for (Integer i = 0; i <= index; ++i) {
        f = EnumClipboardFormats(f);
        // Must stop here: passing 0 back to EnumClipboardFormats would start again at the first
        // format. An index past the end, or a negative one, answers 0.
        if (!f) return 0;
    }
    return Word(f);
}

TClipboard* Clipboard() {
    TClipState& s = State();
    if (!s.Object) s.Object = new TClipboard();
    return s.Object;
}

TClipboard* SetClipboard(TClipboard* NewClipboard) {
    TClipboard* old = State().Object;
    // The store now owns the new object, and ResetClipboard deletes it. After null, the next
    // Clipboard call makes a fresh one.
    State().Object = NewClipboard;
    return old;
}

} // namespace velmora
