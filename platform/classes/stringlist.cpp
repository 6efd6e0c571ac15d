/*
 * Keeps lists of strings, each with an optional object, and converts them to and from text,
 * delimited text, streams and form files. The base class builds its operations on a few virtual
 * calls (Get, GetCount, Insert, Delete, Clear), so a descendant that supplies those gets the rest.
 * TStringList stores small items, each a sort key and a pointer to a pooled node holding text and
 * object, so sorting and moving shift items and not strings. Changes are bracketed by Changing and
 * Changed, which stay silent inside a BeginUpdate/EndUpdate batch; the batch itself reports once
 * at its start and once at its end. While a list is sorted, binary search relies on its order, so
 * operations that place a string at a given index are refused.
 */
#include "platform/classes/stringlist.h"

#include "platform/classes/filer.h"

#include "platform/rtl/casing.h"
#include "platform/rtl/encoding.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/strutils.h"

#include <algorithm>
#include <numeric>
#include <typeinfo>

namespace velmora {

namespace {

// An empty line break counts as standard too: SetTextStr then splits at CR, LF and CR LF alike.
// Any other string is searched for literally.
bool IsStandardLineBreak(const String& lineBreak) {
    return lineBreak.empty() || lineBreak == u"\n" || lineBreak == u"\r\n" || lineBreak == u"\r";
}

// Blanks and control characters separate items of non-strict delimited text.
bool IsBlank(Char c) { return c <= u' '; }

// Reads a quoted item starting at the quote at s[i]; doubled quotes stand for
// one. An item whose closing quote is missing runs to the end of the text.
String ExtractQuoted(const String& s, size_t& i, Char quote) {
    String out;
    ++i;
    while (i < s.size()) {
        if (s[i] == quote) {
            // With a double quote as Quote, the text "a""b" yields a"b: the pair in the middle
            // adds one quote and reading goes on.
            if (i + 1 < s.size() && s[i + 1] == quote) {
                out += quote;
                i += 2;
                continue;
            }
            // Leaves i just past the closing quote, where SplitDelimited looks for the delimiter.
            ++i;
            return out;
        }
        out += s[i++];
    }
    return out;
}

// Runs Body as one BeginUpdate/EndUpdate batch of Strings; the batch is
// closed also when Body throws.
template <class TBody> void InUpdate(TStrings* Strings, TBody&& Body) {
    // Stays outside the try: if the update state call throws, the count has not been raised yet
    // and there is no batch to close.
    Strings->BeginUpdate();
    try {
        Body();
    } catch (...) {
        Strings->EndUpdate();
        throw;
    }
    Strings->EndUpdate();
}

} // namespace

// ---- TStrings

TStrings::TStrings() : FDefaultEncoding(TEncoding::Default()) {}

TStrings::~TStrings() = default;

// Does not return. Callers rely on this: the dupError case in TStringList::AddObject would
// otherwise run on into the insertion.
void TStrings::Error(const Char* Msg, Integer Data) const { throw EStringListError(Format(Msg, {Data})); }

// The count before the insertion is the new string's index. This works only where Insert accepts
// the end position, so TStringList, whose Insert refuses a sorted list, has its own version.
Integer TStrings::Add(const String& S) {
    Integer index = GetCount();
    Insert(index, S);
    return index;
}

// Uses the index Add returns and not the old count, since a descendant's Add may place the string
// elsewhere.
Integer TStrings::AddObject(const String& S, TObject* AObject) {
    Integer index = Add(S);
    PutObject(index, AObject);
    return index;
}

void TStrings::AddStrings(TStrings* Strings) {
    if (!Strings) return;
    InUpdate(this, [&] {
        Integer count = Strings->GetCount(); // fixed first: a list may add itself
        for (Integer i = 0; i < count; ++i) AddObject(Strings->Get(i), Strings->GetObject(i));
    });
}

// The items go through Add one at a time, so a sorted list still orders them and applies its
// duplicates rule.
void FillStrings(TStrings* Strings, const std::vector<String>& Items) {
    InUpdate(Strings, [&] {
        Strings->Clear();
        for (const auto& item : Items)
            Strings->Add(item);
    });
}

void TStrings::InsertObject(Integer Index, const String& S, TObject* AObject) {
    Insert(Index, S);
    PutObject(Index, AObject);
}

// NewIndex is the position after the entry was taken out: moving 0 to 2 in a, b, c first leaves b,
// c and then inserts at 2, giving b, c, a.
void TStrings::Move(Integer CurIndex, Integer NewIndex) {
    if (CurIndex == NewIndex) return;
    InUpdate(this, [&] {
        String s = Get(CurIndex);
        TObject* o = GetObject(CurIndex);
        PutObject(CurIndex, nullptr); // so that deleting does not free it
        Delete(CurIndex);
        InsertObject(NewIndex, s, o);
    });
}

void TStrings::Exchange(Integer Index1, Integer Index2) {
    InUpdate(this, [&] {
        String s = Get(Index1);
        TObject* o = GetObject(Index1);
        // From here on Index1 holds the second entry, so the first one's text and object had to be
        // saved above.
        Put(Index1, Get(Index2));
        PutObject(Index1, GetObject(Index2));
        Put(Index2, s);
        PutObject(Index2, o);
    });
}

// Replaces by deleting and inserting again at the same index. The object is fetched first because
// the entry that held it is gone after Delete.
void TStrings::Put(Integer Index, const String& S) {
    InUpdate(this, [&] {
        TObject* o = GetObject(Index);
        Delete(Index);
        InsertObject(Index, S, o);
    });
}

TObject* TStrings::GetObject(Integer) const { return nullptr; }

// A descendant that does not override this pair drops the objects silently: AddObject then stores
// the string alone and GetObject answers null.
void TStrings::PutObject(Integer, TObject*) {}

Integer TStrings::GetCapacity() const { return GetCount(); }

void TStrings::SetCapacity(Integer) {}

Integer TStrings::IndexOf(const String& S) const {
    for (Integer i = 0, n = GetCount(); i < n; ++i)
        if (CompareStrings(Get(i), S) == 0) return i;
    return -1;
}

// Only the text before the first separator is compared, by CompareStrings, and the first match
// wins. A line without a separator never matches, not even an empty Name, whereas "=x" does match
// it.
Integer TStrings::IndexOfName(const String& Name) const {
    for (Integer i = 0, n = GetCount(); i < n; ++i) {
        String s = Get(i);
        size_t at = s.find(FNameValueSeparator);
        if (at != String::npos && CompareStrings(s.substr(0, at), Name) == 0) return i;
    }
    return -1;
}

Integer TStrings::IndexOfObject(TObject* AObject) const {
    for (Integer i = 0, n = GetCount(); i < n; ++i)
        if (GetObject(i) == AObject) return i;
    return -1;
}

void TStrings::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TStrings*>(Source);
    if (!source) {
        TPersistent::Assign(Source);
        return;
    }
    // Clear below would otherwise empty the very list that is to be copied.
    if (source == this) return;
    InUpdate(this, [&] {
        Clear();
        FNameValueSeparator = source->FNameValueSeparator;
        FQuoteChar = source->FQuoteChar;
        FDelimiter = source->FDelimiter;
        FLineBreak = source->FLineBreak;
        FStrictDelimiter = source->FStrictDelimiter;
        FWriteBOM = source->FWriteBOM;
        // The source may own its encoding, so the pointer is not simply shared: the slot takes a
        // copy of a non-standard one, which then lives as long as this list.
        SetEncodingSlot(FDefaultEncoding, FOwnedDefaultEncoding, source->FDefaultEncoding);
        SetEncodingSlot(FEncoding, FOwnedEncoding, source->FEncoding);
        AddStrings(source);
    });
}

// Compares the texts exactly, without CompareStrings, so case matters here even where IndexOf
// ignores it. Objects and settings such as the delimiter play no part.
Boolean TStrings::Equals(TStrings* Strings) const {
    if (!Strings) return false;
    Integer n = GetCount();
    if (n != Strings->GetCount()) return false;
    for (Integer i = 0; i < n; ++i)
        if (Get(i) != Strings->Get(i)) return false;
    return true;
}

void TStrings::BeginUpdate() {
    // Called while the count is still 0, because TStringList's Changing fires its event only then.
    // EndUpdate lowers the count first for the same reason.
    if (FUpdateCount == 0) SetUpdateState(true);
    ++FUpdateCount;
}

void TStrings::EndUpdate() {
    // An EndUpdate without a matching BeginUpdate is ignored, so the count cannot go negative.
    if (FUpdateCount <= 0) return;
    --FUpdateCount;
    if (FUpdateCount == 0) SetUpdateState(false);
}

void TStrings::SetUpdateState(Boolean) {}

Integer TStrings::CompareStrings(const String& S1, const String& S2) const { return AnsiCompareText(S1, S2); }

String TStrings::GetNames(Integer Index) const {
    String s = Get(Index);
    size_t at = s.find(FNameValueSeparator);
    return at == String::npos ? String() : s.substr(0, at);
}

String TStrings::GetValues(const String& Name) const {
    Integer index = IndexOfName(Name);
    if (index < 0) return String();
    String s = Get(index);
    // IndexOfName returns only lines that contain the separator, so the search succeeds here.
    return s.substr(s.find(FNameValueSeparator) + 1);
}

// An empty Value removes the line instead of storing "Name=", and does nothing when the name is
// missing. Otherwise the first line with that name is replaced, or a new one is added.
void TStrings::SetValues(const String& Name, const String& Value) {
    Integer index = IndexOfName(Name);
    if (Value.empty()) {
        if (index >= 0) Delete(index);
        return;
    }
    String line = Name + FNameValueSeparator + Value;
    if (index < 0) Add(line);
    else Put(index, line);
}

// A negative index, such as the -1 of a failed IndexOfName, reads as ''. An index past the end is
// left to Get to judge.
String TStrings::GetValueFromIndex(Integer Index) const {
    if (Index < 0) return String();
    String s = Get(Index);
    size_t at = s.find(FNameValueSeparator);
    return at == String::npos ? String() : s.substr(at + 1);
}

// With a negative index a non-empty Value becomes a new line with an empty name, such as "=5"; an
// empty Value deletes the line at a valid index and is ignored for a negative one.
void TStrings::SetValueFromIndex(Integer Index, const String& Value) {
    if (Value.empty()) {
        if (Index >= 0) Delete(Index);
        return;
    }
    if (Index < 0) Add(FNameValueSeparator + Value);
    else Put(Index, GetNames(Index) + FNameValueSeparator + Value);
}

// Collects the lines first to know the total length, so the result is allocated once. The break
// follows the last line as well: a and b with LF give "a\nb\n".
String TStrings::GetTextStr() const {
    Integer n = GetCount();
    std::vector<String> lines;
    lines.reserve(size_t(n));
    size_t total = 0;
    for (Integer i = 0; i < n; ++i) {
        lines.push_back(Get(i));
        total += lines.back().size() + FLineBreak.size();
    }
    String out;
    out.reserve(total);
    for (const String& line : lines) {
        out += line;
        out += FLineBreak;
    }
    return out;
}

// A break ends a line and does not start another, so the final break written by GetTextStr adds no
// empty string: "a\n\nb\n" gives a, an empty string and b.
void TStrings::SetTextStr(const String& Value) {
    InUpdate(this, [&] {
        Clear();
        size_t i = 0;
        const size_t n = Value.size();
        if (IsStandardLineBreak(FLineBreak)) {
            while (i < n) {
                size_t start = i;
                while (i < n && Value[i] != u'\r' && Value[i] != u'\n') ++i;
                Add(Value.substr(start, i - start));
                // The last line had no break after it, so there is no break character left to
                // consume.
                if (i == n) break;
                bool cr = Value[i++] == u'\r';
                if (cr && i < n && Value[i] == u'\n') ++i; // CR LF is one break
            }
        } else {
            while (i < n) {
                size_t at = Value.find(FLineBreak, i);
                // A last piece without a break runs to the end of the text; setting i to n then
                // ends the loop.
                if (at == String::npos) at = n;
                Add(Value.substr(i, at - i));
                i = at == n ? n : at + FLineBreak.size();
            }
        }
    });
}

// The comma forms use fixed characters and non-strict rules, whatever delimiter and quote the list
// is set to.
String TStrings::GetCommaText() const { return JoinDelimited(u',', u'"', false); }

void TStrings::SetCommaText(const String& Value) { SplitDelimited(Value, u',', u'"', false); }

String TStrings::GetDelimitedText() const { return JoinDelimited(FDelimiter, FQuoteChar, FStrictDelimiter); }

void TStrings::SetDelimitedText(const String& Value) {
    SplitDelimited(Value, FDelimiter, FQuoteChar, FStrictDelimiter);
}

String TStrings::JoinDelimited(Char Delimiter, Char Quote, Boolean Strict) const {
    Integer n = GetCount();
    // A single empty string is written as two quotes, since an empty text reads back as no items
    // at all. Among several items an empty one needs no quotes: two of them give one delimiter,
    // which splits into two again.
    if (n == 1 && Get(0).empty()) return String(2, Quote);
    String out;
    for (Integer i = 0; i < n; ++i) {
        String s = Get(i);
        // An item is quoted only when SplitDelimited would otherwise break it up or misread it: "a
        // b" needs quotes in non-strict mode, where the blank separates, but not in strict mode.
        bool quote = std::any_of(s.begin(), s.end(),
                                 [&](Char c) { return c == Quote || c == Delimiter || (!Strict && IsBlank(c)); });
        if (i) out += Delimiter;
        out += quote ? AnsiQuotedStr(s, Quote) : s;
    }
    return out;
}

// In non-strict mode blanks separate items just as the delimiter does: a b,"c,d" gives the three
// items a, b and c,d. In strict mode blanks belong to the item, so the same text gives "a b" and
// c,d. Two delimiters in a row enclose an empty item in both modes.
void TStrings::SplitDelimited(const String& Value, Char Delimiter, Char Quote, Boolean Strict) {
    InUpdate(this, [&] {
        Clear();
        const size_t n = Value.size();
        size_t i = 0;
        auto skipBlanks = [&] {
            if (!Strict)
                while (i < n && IsBlank(Value[i])) ++i;
        };
        skipBlanks();
        while (i < n) {
            if (Value[i] == Quote) {
                Add(ExtractQuoted(Value, i, Quote));
            } else {
                size_t start = i;
                while (i < n && Value[i] != Delimiter && (Strict || !IsBlank(Value[i]))) ++i;
                Add(Value.substr(start, i - start));
            }
            skipBlanks();
            if (i < n && Value[i] == Delimiter) {
                ++i;
                skipBlanks();
                // A delimiter with nothing but blanks after it ends with one
                // more, empty, item.
                if (i == n) Add(String());
            }
        }
    });
}

void TStrings::LoadFromFile(const String& FileName, TEncoding* Encoding) {
    TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&file, Encoding);
}

void TStrings::LoadFromStream(TStream* Stream, TEncoding* Encoding) {
    Int64 size = Stream->GetSize() - Stream->GetPosition();
    // A position beyond the end of the stream makes the size negative; it is then read as an empty
    // text.
    TBytes buffer(size_t(std::max<Int64>(size, 0)));
    Stream->ReadBuffer(buffer.data(), Int64(buffer.size()));
    // Detection may replace this local pointer, while the parameter still tells whether the caller
    // chose an encoding.
    TEncoding* encoding = Encoding;
    Integer skip = TEncoding::GetBufferEncoding(buffer, encoding, FDefaultEncoding);
    // Falls back to ANSI only if nothing else decided: no encoding given, no mark found, the
    // default still the platform's, and the bytes not valid UTF-8. An encoding the caller passed
    // is never overridden here.
    if (!Encoding && skip == 0 && encoding == TEncoding::Default() && !IsValidUtf8(buffer.data(), buffer.size()))
        encoding = TEncoding::ANSI();
    // Decoding comes before the changes below, so a text that fails to decode leaves the list as
    // it was.
    String text = encoding->GetString(buffer.data() + skip, buffer.size() - size_t(skip));
    // Remembered so that saving without naming an encoding writes the text back in the one it was
    // read with.
    SetEncodingSlot(FEncoding, FOwnedEncoding, encoding);
    SetTextStr(text);
}

void TStrings::SaveToFile(const String& FileName) { SaveToFile(FileName, FEncoding); }

void TStrings::SaveToFile(const String& FileName, TEncoding* Encoding) {
    TFileStream file(FileName, fmCreate);
    SaveToStream(&file, Encoding);
}

void TStrings::SaveToStream(TStream* Stream) { SaveToStream(Stream, FEncoding); }

void TStrings::SaveToStream(TStream* Stream, TEncoding* Encoding) {
    // No encoding is remembered until a load or an Assign sets one; the default then applies.
    if (!Encoding) Encoding = FDefaultEncoding;
    TBytes bytes = Encoding->GetBytes(GetTextStr());
    TBytes preamble = FWriteBOM ? Encoding->GetPreamble() : TBytes();
    // A text whose bytes start as this encoding's byte-order mark (a first
    // line starting with U+FEFF) would read back without that character,
    // the mark being taken away: it goes after a mark of its own.
    TEncoding* marked = nullptr;
    if (preamble.empty() && TEncoding::GetBufferEncoding(bytes, marked) > 0 &&
        marked->GetCodePage() == Encoding->GetCodePage())
        preamble = marked->GetPreamble();
    Stream->WriteBuffer(preamble.data(), Int64(preamble.size()));
    Stream->WriteBuffer(bytes.data(), Int64(bytes.size()));
}

void TStrings::SetDefaultEncoding(TEncoding* Value) {
    // Null stands for the platform's default, so this setter cannot leave null in the slot
    // SaveToStream falls back on.
    SetEncodingSlot(FDefaultEncoding, FOwnedDefaultEncoding, Value ? Value : TEncoding::Default());
}

// Slot is the pointer in use and Owned the copy behind it, null when the encoding is a standard
// one or none. The two must be changed together, or Slot would point to a freed copy.
void TStrings::SetEncodingSlot(TEncoding*& Slot, std::unique_ptr<TEncoding>& Owned, TEncoding* Value) {
    if (Value == Slot) return;
    if (Value && !TEncoding::IsStandardEncoding(Value)) {
        // A caller's encoding may not outlive the list: keep a copy.
        std::unique_ptr<TEncoding> copy(Value->Clone());
        // The clone exists before the move into Owned destroys the former copy, so Slot goes
        // straight from one live encoding to the next.
        Slot = copy.get();
        Owned = std::move(copy);
    } else {
        Slot = Value;
        Owned.reset();
    }
}

// ---- TStringList

TStringList::TStringList() = default;

TStringList::TStringList(Boolean AOwnsObjects) : FOwnsObjects(AOwnsObjects) {}

TStringList::~TStringList() {
    // The handlers go first and take_all empties the list before the owned objects are deleted, so
    // a destructor that reaches back here raises no events and meets no half-freed items.
    OnChange = nullptr;
    OnChanging = nullptr;
    FreeItems(FList.take_all());
}

// Takes a returned node if there is one, else the next unused slot of the last chunk. The chunks
// are separate arrays, so nodes keep their address when FChunks grows and the items' pointers stay
// valid.
TStringList::TStringNode* TStringList::TNodePool::Make(const String& S, TObject* AObject) {
    TStringNode* node;
    if (!FFree.empty()) {
        node = FFree.back();
        // The text is copied before the node leaves the free list; if the copy throws, the node is
        // still there for reuse. The fresh slot below is counted only after its copy for the same
        // reason.
        node->FString = S;
        FFree.pop_back();
    } else {
        // FUsed counts the slots taken in the last chunk. Reset sets it to kChunk, so this test
        // also covers a pool left without chunks.
        if (FUsed == kChunk) {
            FChunks.push_back(std::make_unique<TStringNode[]>(kChunk));
            FUsed = 0;
        }
        node = &FChunks.back()[FUsed];
        node->FString = S;
        ++FUsed;
    }
    node->FObject = AObject;
    return node;
}

void TStringList::TNodePool::Free(TStringNode* Node) {
    // Swapping with an empty string gives the text's memory back now, where clearing would usually
    // keep it for as long as the node waits in the free list. The object is not deleted here; that
    // is the caller's part.
    String().swap(Node->FString);
    Node->FObject = nullptr;
    FFree.push_back(Node);
}

// Destroys every node at once, so it may run only when no item points to one; callers check that
// FList is empty.
void TStringList::TNodePool::Reset() {
    FFree.clear();
    FChunks.clear();
    FUsed = kChunk;
}

// The item must already be out of FList. The object goes before the node, because freeing the node
// clears the pointer to it.
void TStringList::FreeItem(const TStringItem& Item) {
    if (FOwnsObjects) delete Item.FNode->FObject;
    FNodes.Free(Item.FNode);
    if (FList.empty()) FNodes.Reset();
}

void TStringList::FreeItems(const std::vector<TStringItem>& Items) {
    if (FOwnsObjects)
        for (const TStringItem& item : Items) delete item.FNode->FObject;
    // Items come from take_all, so the list is normally empty here and the whole pool can go in
    // one step. If it gained strings while the objects were being deleted, a reset would destroy
    // their nodes, so the old ones are returned singly.
    if (FList.empty()) FNodes.Reset();
    else
        for (const TStringItem& item : Items) FNodes.Free(item.FNode);
}

void TStringList::CheckIndex(Integer Index) const {
    if (Index < 0 || Index >= GetCount()) Error(SListIndexError, Index);
}

void TStringList::Changed() {
    if (GetUpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::Changing() {
    if (GetUpdateCount() == 0 && OnChanging) OnChanging(this);
}

// The outermost BeginUpdate and EndUpdate arrive here with the count at 0, so a batch gives one
// OnChanging and one OnChange, even if nothing in it changed.
void TStringList::SetUpdateState(Boolean Updating) {
    if (Updating) Changing();
    else Changed();
}

Integer TStringList::CompareStrings(const String& S1, const String& S2) const {
    return FCaseSensitive ? AnsiCompareStr(S1, S2) : AnsiCompareText(S1, S2);
}

Integer TStringList::Add(const String& S) { return AddObject(S, nullptr); }

Integer TStringList::AddObject(const String& S, TObject* AObject) {
    Integer index = GetCount();
    // Find sets index to the sorted place whether or not it finds the string. On an unsorted list
    // it is not called, so index stays the count and the string is appended.
    if (FSorted && Find(S, index)) {
        switch (FDuplicates) {
        // The answer is the index of the entry already there; AObject is neither stored nor freed
        // and stays with the caller.
        case dupIgnore: return index;
        case dupError: Error(SDuplicateString, 0);
        case dupAccept: break;
        }
    }
    InsertItem(index, S, AObject);
    return index;
}

void TStringList::Insert(Integer Index, const String& S) { InsertObject(Index, S, nullptr); }

void TStringList::InsertObject(Integer Index, const String& S, TObject* AObject) {
    // Inherited operations that place strings through Insert are stopped here as well; AddObject
    // reaches a sorted list by calling InsertItem directly.
    if (FSorted) Error(SSortedListError, 0);
    if (Index < 0 || Index > GetCount()) Error(SListIndexError, Index);
    InsertItem(Index, S, AObject);
}

void TStringList::InsertItem(Integer Index, const String& S, TObject* AObject) {
    Changing();
    // The node is made first, so a failed insertion only has to return it to the pool. AObject is
    // not deleted then and remains the caller's.
    TStringNode* node = FNodes.Make(S, AObject);
    try {
        FList.insert(size_t(Index), TStringItem{PlainPrefixKey(S), node});
    } catch (...) {
        FNodes.Free(node);
        throw;
    }
    Changed();
}

void TStringList::Delete(Integer Index) {
    CheckIndex(Index);
    Changing();
    // erase takes the item out before it is freed, so the list no longer holds the entry when an
    // owned object's destructor runs.
    FreeItem(FList.erase(size_t(Index)));
    Changed();
}

void TStringList::Clear() {
    if (FList.empty()) return;
    Changing();
    FreeItems(FList.take_all());
    FCapacity = 0;
    Changed();
}

void TStringList::Move(Integer CurIndex, Integer NewIndex) {
    if (CurIndex == NewIndex) return;
    // Checked before anything moves: a sorted list would otherwise lose the
    // entry between taking it out and failing to put it back.
    if (FSorted) Error(SSortedListError, 0);
    CheckIndex(CurIndex);
    CheckIndex(NewIndex);
    BeginUpdate();
    // The erase is an argument and so runs before the insertion, which makes the last valid index
    // mean the end of the shortened list. The item moves with its node, so its object is never at
    // risk of being freed.
    FList.insert(size_t(NewIndex), FList.erase(size_t(CurIndex)));
    EndUpdate();
}

void TStringList::Exchange(Integer Index1, Integer Index2) {
    CheckIndex(Index1);
    CheckIndex(Index2);
    Changing();
    if (Index1 != Index2) {
        // Held by value, as the next line overwrites this place. Key and node travel together, so
        // neither needs to be worked out again.
        const TStringItem first = FList[size_t(Index1)];
        FList.set(size_t(Index1), FList[size_t(Index2)]);
        FList.set(size_t(Index2), first);
    }
    Changed();
}

void TStringList::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TStringList*>(Source);
    // Another kind of source has no sorting settings to take over, and the base handles assigning
    // a list to itself.
    if (!source || source == this) {
        TStrings::Assign(Source);
        return;
    }
    BeginUpdate();
    FSorted = false; // take the entries in the source's order, duplicates and all
    try {
        TStrings::Assign(Source);
    } catch (...) {
        EndUpdate();
        throw;
    }
    FCaseSensitive = source->FCaseSensitive;
    FDuplicates = source->FDuplicates;
    // Set directly, without a new sort: the strings came in the order the source kept them, and
    // its case rule is already in place. FOwnsObjects is not taken over, though the object
    // pointers are.
    FSorted = source->FSorted;
    EndUpdate();
}

String TStringList::Get(Integer Index) const {
    CheckIndex(Index);
    return FList[size_t(Index)].FNode->FString;
}

void TStringList::Put(Integer Index, const String& S) {
    if (FSorted) Error(SSortedListError, 0);
    CheckIndex(Index);
    Changing();
    TStringItem item = FList[size_t(Index)];
    item.FNode->FString = S;
    // The key must follow the text: a stale one would mislead CompareItem, which may decide by the
    // keys without reading the strings.
    item.FKey = PlainPrefixKey(S);
    FList.set(size_t(Index), item);
    Changed();
}

TObject* TStringList::GetObject(Integer Index) const {
    CheckIndex(Index);
    return FList[size_t(Index)].FNode->FObject;
}

// Only the pointer is replaced; the former object is not freed, even when the list owns its
// objects.
void TStringList::PutObject(Integer Index, TObject* AObject) {
    CheckIndex(Index);
    Changing();
    FList[size_t(Index)].FNode->FObject = AObject;
    Changed();
}

Integer TStringList::GetCapacity() const { return std::max(FCapacity, GetCount()); }

// Records the figure without reserving storage; GetCapacity answers it until the count exceeds it.
// With 3 strings and a capacity of 10 it answers 10, and 12 once there are 12 strings.
void TStringList::SetCapacity(Integer NewCapacity) {
    if (NewCapacity < GetCount()) Error(SListCapacityError, NewCapacity);
    FCapacity = NewCapacity;
}

void TStringList::ReplaceSortedLine(Integer Index, const String& Line) {
    // A sorted list cannot change a line in place: the line moves to its new
    // sorted position, keeping its object.
    Changing();
    TStringItem item = FList[size_t(Index)];
    item.FNode->FString = Line;
    item.FKey = PlainPrefixKey(Line);
    // Taken out before the search, since Find needs the remaining entries in order. With a=1, a=5,
    // changing the first to a=9 leaves a=5, finds place 1 and gives a=5, a=9.
    FList.erase(size_t(Index));
    Integer at;
    // Only the place matters; the result is dropped, so an equal line already present does not
    // stop the change, whatever FDuplicates says.
    Find(Line, at);
    try {
        FList.insert(size_t(at), item);
    } catch (...) {
        // The item is in no list by now, so it is freed here, with its object if owned.
        FreeItem(item);
        throw;
    }
    Changed();
}

void TStringList::SetValues(const String& Name, const String& Value) {
    Integer index = IndexOfName(Name);
    // The base version copes with these cases, as it only adds or deletes. Replacing an existing
    // line goes through Put, which a sorted list refuses.
    if (!FSorted || index < 0 || Value.empty()) {
        TStrings::SetValues(Name, Value);
        return;
    }
    ReplaceSortedLine(index, Name + GetNameValueSeparator() + Value);
}

void TStringList::SetValueFromIndex(Integer Index, const String& Value) {
    if (!FSorted || Index < 0 || Value.empty()) {
        TStrings::SetValueFromIndex(Index, Value);
        return;
    }
    // ReplaceSortedLine does not check its index, so it is done here; in SetValues the index comes
    // from a search.
    CheckIndex(Index);
    ReplaceSortedLine(Index, GetNames(Index) + GetNameValueSeparator() + Value);
}

bool TStringList::OrdersByKeys() const {
    // A descendant may compare in its own way: only the list itself knows
    // its comparison is the collation's.
    return typeid(*this) == typeid(TStringList) && CollationOrdersPlainKeys(FCaseSensitive);
}

// A key of 0 means there is none, and equal keys do not prove equal texts; in both cases the
// strings themselves are compared.
Integer TStringList::CompareItem(const TStringItem& Item, const String& S, UInt64 Key, bool Keys) const {
    if (Keys && Key && Item.FKey && Item.FKey != Key) return Item.FKey < Key ? -1 : 1;
    return CompareStrings(Item.FNode->FString, S);
}

// Requires the list to be in order. Index becomes the first entry not less than S, also when the
// answer is False: in a, c the string b gives 1 and d gives 2. Among equal strings it is the
// first.
Boolean TStringList::Find(const String& S, Integer& Index) const {
    const bool keys = OrdersByKeys();
    const UInt64 key = keys ? PlainPrefixKey(S) : 0;
    size_t at = FList.partition_point([&](const TStringItem& item) {
        // Most steps are decided by the keys alone: no call, no text read.
        if (key && item.FKey && item.FKey != key) return item.FKey < key;
        return CompareStrings(item.FNode->FString, S) < 0;
    });
    Index = Integer(at);
    return at < FList.size() && CompareItem(FList[at], S, key, keys) == 0;
}

Integer TStringList::IndexOf(const String& S) const {
    if (FSorted) {
        Integer index;
        return Find(S, index) ? index : -1;
    }
    // Without order every entry is tried, but differing keys still rule out most of the work of a
    // text comparison when keys may be used.
    const bool keys = OrdersByKeys();
    const UInt64 key = keys ? PlainPrefixKey(S) : 0;
    size_t at = FList.find_if([&](const TStringItem& item) { return CompareItem(item, S, key, keys) == 0; });
    return at == FList.size() ? -1 : Integer(at);
}

void TStringList::Sort() {
    if (FSorted || FList.size() < 2) return;
    Changing();
    std::vector<TStringItem> items = FList.take_all();
    try {
        // Keys and places side by side, so most comparisons read neither
        // the items nor their texts.
        struct TPlace {
            UInt64 Key;
            size_t Index;
        };
        const bool keys = OrdersByKeys();
        std::vector<TPlace> order(items.size());
        // A key of 0 makes the comparison below fall through to CompareStrings, which keeps a
        // descendant's own ordering in force.
        for (size_t i = 0; i < items.size(); ++i) order[i] = {keys ? items[i].FKey : 0, i};
        // Stable, so equal strings, and with them their objects, keep their relative order.
        std::stable_sort(order.begin(), order.end(), [&](const TPlace& a, const TPlace& b) {
            if (a.Key && b.Key && a.Key != b.Key) return a.Key < b.Key;
            return CompareStrings(items[a.Index].FNode->FString, items[b.Index].FNode->FString) < 0;
        });
        std::vector<TStringItem> sorted;
        sorted.reserve(items.size());
        // Copied and not moved out, so items is still complete if something throws and the handler
        // can put the old order back.
        for (const TPlace& p : order) sorted.push_back(items[p.Index]);
        FList.assign(std::move(sorted));
    } catch (...) {
        FList.assign(std::move(items));
        throw;
    }
    Changed();
}

void TStringList::CustomSort(const TStringListSortCompare& Compare) {
    if (FSorted || FList.size() < 2 || !Compare) return;
    Changing();
    // Sort an order of indices while the list stays as it is, so Compare may
    // read it; a Compare that raises leaves the list untouched.
    std::vector<size_t> order(FList.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Compare gets places in the unchanged list. For c, a, b in alphabetical order the indices end
    // as 1, 2, 0, and the loop below picks a, b, c by them.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return Compare(this, Integer(a), Integer(b)) < 0; });
    std::vector<TStringItem> items = FList.take_all();
    std::vector<TStringItem> sorted;
    sorted.reserve(items.size());
    for (size_t k : order) sorted.push_back(items[k]);
    FList.assign(std::move(sorted));
    Changed();
}

void TStringList::SetSorted(Boolean Value) {
    if (FSorted == Value) return;
    // Sort returns at once on a list marked as sorted, so the flag is set afterwards. Turning
    // sorting off leaves the order as it stands.
    if (Value) Sort();
    FSorted = Value;
}

void TStringList::SetCaseSensitive(Boolean Value) {
    if (FCaseSensitive == Value) return;
    FCaseSensitive = Value;
    if (FSorted) {
        // The old order may be wrong under the new rule. The flag is lowered because SetSorted and
        // Sort would otherwise both take the list as done.
        FSorted = false;
        SetSorted(true);
    }
}

// ---- form files

void TStrings::DefineProperties(TFiler* Filer) {
    TPersistent::DefineProperties(Filer);
    // Stores the strings as one list under the name Strings; the objects are not written. The last
    // argument tells the filer whether there are any strings.
    Filer->DefineProperty(
        u"Strings",
        [this](TReader* Reader) {
            Reader->ReadListBegin();
            InUpdate(this, [&] {
                // The strings read replace those present. They go through Add, so a list already
                // set to sorted places each one in order.
                Clear();
                while (!Reader->EndOfList()) Add(Reader->ReadString());
            });
            Reader->ReadListEnd();
        },
        [this](TWriter* Writer) {
            Writer->WriteListBegin();
            for (Integer i = 0; i < GetCount(); ++i) Writer->WriteString(Get(i));
            Writer->WriteListEnd();
        },
        GetCount() > 0);
}

} // namespace velmora
