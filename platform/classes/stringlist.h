// TStrings, the abstract list of strings (each with an optional object), and
// TStringList, the list that stores them.
//
// TStrings defines the whole interface on top of a few virtual primitives
// (Get, GetCount, Insert, Delete, Clear; Put, GetObject, PutObject), so a
// descendant that keeps its items elsewhere (a control's item list) overrides
// only those. Every mutating operation is virtual.
//
// Text: lines are joined with LineBreak, which is sLineBreak ("\n" on this
// build) unless set; every line, the last included, is followed by it. On
// reading, a standard LineBreak ("\n", "\r\n" or "\r") splits at any of CR,
// LF and CR LF alike; any other LineBreak splits at exactly that text.
//
// Files: LoadFromStream detects a UTF-8, UTF-16 LE or UTF-16 BE byte-order
// mark; without one it reads DefaultEncoding (TEncoding::Default, UTF-8),
// except that bytes which are not valid UTF-8 are read as ANSI (older files
// written in the ANSI code page) rather than lose characters. The encoding
// found is kept in Encoding, and saving without naming an encoding writes
// with it, so a file loaded and saved keeps its encoding. Saving writes the
// encoding's byte-order mark when WriteBOM is set (the default); Default has
// none.
#pragma once

#include "platform/classes/persistent.h"
#include "platform/rtl/blocksequence.h"
#include "platform/rtl/types.h"

#include <functional>
#include <memory>
#include <vector>

namespace velmora {

class TEncoding;
class TStream;
class TStringList;

// The line break of this build.
inline constexpr Char sLineBreak[] = u"\n";

using TNotifyEvent = std::function<void(TObject* Sender)>;

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStrings : public TPersistent {
    VELMORA_CLASS(TStrings, TPersistent)
public:
    TStrings();
    ~TStrings() override;

    // ---- the items
    virtual Integer Add(const String& S);
    virtual Integer AddObject(const String& S, TObject* AObject);
    void Append(const String& S) { Add(S); }
    // Adds the strings and objects of Strings, as one update.
    virtual void AddStrings(TStrings* Strings);
    virtual void Insert(Integer Index, const String& S) = 0;
    virtual void InsertObject(Integer Index, const String& S, TObject* AObject);
    virtual void Delete(Integer Index) = 0;
    virtual void Clear() = 0;
    virtual void Move(Integer CurIndex, Integer NewIndex);
    virtual void Exchange(Integer Index1, Integer Index2);

    virtual String Get(Integer Index) const = 0;
    virtual void Put(Integer Index, const String& S);
    virtual TObject* GetObject(Integer Index) const;
    virtual void PutObject(Integer Index, TObject* AObject);
    virtual Integer GetCount() const = 0;
    virtual Integer GetCapacity() const;
    virtual void SetCapacity(Integer NewCapacity);
    String GetStrings(Integer Index) const { return Get(Index); }
    void SetStrings(Integer Index, const String& S) { Put(Index, S); }
    TObject* GetObjects(Integer Index) const { return GetObject(Index); }
    void SetObjects(Integer Index, TObject* AObject) { PutObject(Index, AObject); }

    // Searches compare as CompareStrings does (without case, unless a
    // descendant says otherwise); -1 when absent.
    virtual Integer IndexOf(const String& S) const;
    virtual Integer IndexOfName(const String& Name) const;
    virtual Integer IndexOfObject(TObject* AObject) const;

    // Copies the strings, objects and text settings of another TStrings;
    // other sources are asked to AssignTo this list.
    void Assign(TPersistent* Source) override;
    // Same count and the same strings, case and all (objects not compared).
    virtual Boolean Equals(TStrings* Strings) const;

    // Nested; the outermost pair brackets the batch (see SetUpdateState).
    void BeginUpdate();
    void EndUpdate();
    Integer GetUpdateCount() const { return FUpdateCount; }

    // ---- names and values: lines "Name=Value" (NameValueSeparator '=')
    // The name of the line, or '' when it has no separator.
    String GetNames(Integer Index) const;
    // The value after the first line with that name; '' when there is none.
    String GetValues(const String& Name) const;
    // Replaces the line with that name, or adds one; '' deletes it.
    virtual void SetValues(const String& Name, const String& Value);
    String GetValueFromIndex(Integer Index) const;
    // Index -1 adds a line with an empty name; '' deletes the line.
    virtual void SetValueFromIndex(Integer Index, const String& Value);
    Char GetNameValueSeparator() const { return FNameValueSeparator; }
    void SetNameValueSeparator(Char Value) { FNameValueSeparator = Value; }

    // ---- text forms
    String GetText() const { return GetTextStr(); }
    void SetText(const String& Value) { SetTextStr(Value); }
    virtual String GetTextStr() const;
    virtual void SetTextStr(const String& Value);
    String GetLineBreak() const { return FLineBreak; }
    void SetLineBreak(const String& Value) { FLineBreak = Value; }

    // The delimited text with ',' and '"', not strict, whatever Delimiter,
    // QuoteChar and StrictDelimiter hold.
    String GetCommaText() const;
    void SetCommaText(const String& Value);
    // Items joined by Delimiter. An item holding the delimiter, the quote
    // character or (unless StrictDelimiter) a blank or control character is
    // quoted, its quote characters doubled; a list of one empty item is two
    // quote characters. Reading splits at delimiters outside quotes and,
    // unless StrictDelimiter, at blanks too, dropping blanks around items.
    String GetDelimitedText() const;
    void SetDelimitedText(const String& Value);
    Char GetDelimiter() const { return FDelimiter; }
    void SetDelimiter(Char Value) { FDelimiter = Value; }
    Char GetQuoteChar() const { return FQuoteChar; }
    void SetQuoteChar(Char Value) { FQuoteChar = Value; }
    Boolean GetStrictDelimiter() const { return FStrictDelimiter; }
    void SetStrictDelimiter(Boolean Value) { FStrictDelimiter = Value; }

    // ---- streams and files (see the top of this header)
    void LoadFromFile(const String& FileName) { LoadFromFile(FileName, nullptr); }
    virtual void LoadFromFile(const String& FileName, TEncoding* Encoding);
    // Reads from the stream's position to its end and replaces the list.
    void LoadFromStream(TStream* Stream) { LoadFromStream(Stream, nullptr); }
    virtual void LoadFromStream(TStream* Stream, TEncoding* Encoding);
    void SaveToFile(const String& FileName);
    virtual void SaveToFile(const String& FileName, TEncoding* Encoding);
    void SaveToStream(TStream* Stream);
    virtual void SaveToStream(TStream* Stream, TEncoding* Encoding);

    // The encoding of the last load (null before any).
    TEncoding* GetEncoding() const { return FEncoding; }
    TEncoding* GetDefaultEncoding() const { return FDefaultEncoding; }
    // A non-standard encoding is copied; null restores TEncoding::Default.
    void SetDefaultEncoding(TEncoding* Value);
    Boolean GetWriteBOM() const { return FWriteBOM; }
    void SetWriteBOM(Boolean Value) { FWriteBOM = Value; }

protected:
    // Called with True when the outermost BeginUpdate starts a batch and with
    // False when the matching EndUpdate ends it.
    virtual void SetUpdateState(Boolean Updating);
    // <0, 0, >0; the base compares without case in the locale's order.
    virtual Integer CompareStrings(const String& S1, const String& S2) const;
    // Raises EStringListError with Msg, its %d filled with Data.
    [[noreturn]] void Error(const Char* Msg, Integer Data) const;
    // Form files keep the lines as the list property "Strings".
    void DefineProperties(TFiler* Filer) override;

private:
    Integer FUpdateCount = 0;
    Char FDelimiter = u',';
    Char FQuoteChar = u'"';
    Char FNameValueSeparator = u'=';
    Boolean FStrictDelimiter = false;
    Boolean FWriteBOM = true;
    String FLineBreak = sLineBreak;
    TEncoding* FEncoding = nullptr;
    std::unique_ptr<TEncoding> FOwnedEncoding;
    TEncoding* FDefaultEncoding;
    std::unique_ptr<TEncoding> FOwnedDefaultEncoding;

    String JoinDelimited(Char Delimiter, Char Quote, Boolean Strict) const;
    void SplitDelimited(const String& Value, Char Delimiter, Char Quote, Boolean Strict);
    void SetEncodingSlot(TEncoding*& Slot, std::unique_ptr<TEncoding>& Owned, TEncoding* Value);
};

// Replaces the lines of Strings with Items in one update batch: the ini files
// and the registry answer their name lists this way.
void FillStrings(TStrings* Strings, const std::vector<String>& Items);

// <0 when entry Index1 sorts before entry Index2. The list does not change
// while a sort runs, so the function may read it by index.
using TStringListSortCompare = std::function<Integer(TStringList* List, Integer Index1, Integer Index2)>;

// The list of strings. Index errors raise EStringListError "List index out of
// bounds (n)". While Sorted, entries stay in CompareStrings order: Add
// inserts at the sorted position, searches are binary (O(log n)), and Insert,
// Put and Move raise EStringListError "Operation not allowed on sorted list".
// Duplicates (checked only while Sorted) decides what Add does with a string
// already present: dupIgnore answers the existing index, dupAccept adds it
// before the equal ones, dupError raises "String list does not allow
// duplicates". CaseSensitive (False by default) chooses between locale
// comparison with and without case. OwnsObjects frees an entry's object when
// the entry is deleted, cleared or the list destroyed.
class TStringList : public TStrings {
    VELMORA_CLASS(TStringList, TStrings)
public:
    TStringList();
    explicit TStringList(Boolean AOwnsObjects);
    ~TStringList() override;

    Integer Add(const String& S) override;
    Integer AddObject(const String& S, TObject* AObject) override;
    void Insert(Integer Index, const String& S) override;
    void InsertObject(Integer Index, const String& S, TObject* AObject) override;
    void Delete(Integer Index) override;
    void Clear() override;
    void Move(Integer CurIndex, Integer NewIndex) override;
    void Exchange(Integer Index1, Integer Index2) override;
    // A TStringList source also gives its Sorted, Duplicates and CaseSensitive;
    // the entries are copied as they stand.
    void Assign(TPersistent* Source) override;

    String Get(Integer Index) const override;
    void Put(Integer Index, const String& S) override;
    TObject* GetObject(Integer Index) const override;
    void PutObject(Integer Index, TObject* AObject) override;
    Integer GetCount() const override { return Integer(FList.size()); }
    Integer GetCapacity() const override;
    void SetCapacity(Integer NewCapacity) override;

    // On a sorted list the line moves to its sorted place.
    void SetValues(const String& Name, const String& Value) override;
    void SetValueFromIndex(Integer Index, const String& Value) override;

    // Binary search, meaningful on a sorted list: True when S is present,
    // Index its position (the first of equal entries); else False, Index where
    // S would be inserted.
    virtual Boolean Find(const String& S, Integer& Index) const;
    Integer IndexOf(const String& S) const override;
    // Stable sorts; they do nothing on a Sorted list (already in order).
    virtual void Sort();
    virtual void CustomSort(const TStringListSortCompare& Compare);

    Boolean GetSorted() const { return FSorted; }
    // Sorting on; existing duplicates stay.
    void SetSorted(Boolean Value);
    TDuplicates GetDuplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
    Boolean GetCaseSensitive() const { return FCaseSensitive; }
    // Re-sorts a sorted list by the new comparison.
    void SetCaseSensitive(Boolean Value);
    Boolean GetOwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(Boolean Value) { FOwnsObjects = Value; }

    // Fire around each change, never inside BeginUpdate/EndUpdate; a batch
    // fires OnChanging when it starts and OnChange when it ends.
    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    virtual void Changed();
    virtual void Changing();
    void SetUpdateState(Boolean Updating) override;
    Integer CompareStrings(const String& S1, const String& S2) const override;
    virtual void InsertItem(Integer Index, const String& S, TObject* AObject);

private:
    // An entry's text and object live in a node of their own; the sequence
    // holds small handles (the key beside the node), so inserting moves 16
    // bytes per entry shifted and a search reads keys without the texts.
    struct TStringNode {
        String FString;
        TObject* FObject = nullptr;
    };
    struct TStringItem {
        UInt64 FKey = 0; // PlainPrefixKey of the node's text
        TStringNode* FNode = nullptr;
    };
    // The nodes, in chunks: freeing a big list then walks its texts in the
    // order they were made rather than in sorted order all over the heap.
    // A freed node is emptied and reused; all go when the list empties.
    class TNodePool {
    public:
        TStringNode* Make(const String& S, TObject* AObject);
        void Free(TStringNode* Node);
        void Reset();

    private:
        static constexpr size_t kChunk = 1024;
        std::vector<std::unique_ptr<TStringNode[]>> FChunks;
        size_t FUsed = kChunk; // nodes handed out of the last chunk
        std::vector<TStringNode*> FFree;
    };

    // Whether searches and sorts may order items by their keys first: the
    // list compares as the collation does (no CompareStrings of a
    // descendant) and the collation orders plain texts by their keys.
    bool OrdersByKeys() const;
    // The order of an item's text against S (with S's key), as CompareStrings.
    Integer CompareItem(const TStringItem& Item, const String& S, UInt64 Key, bool Keys) const;

    void CheckIndex(Integer Index) const;
    void ReplaceSortedLine(Integer Index, const String& Line);
    // Frees the nodes (and, with OwnsObjects, the objects) of taken items.
    void FreeItem(const TStringItem& Item);
    void FreeItems(const std::vector<TStringItem>& Items);

    // Blocks of 512 handles (8 KB): the shift of an insert stays a short
    // memmove while a million entries need only some 3,000 blocks.
    TBlockSequence<TStringItem, 512> FList;
    TNodePool FNodes;
    Integer FCapacity = 0;
    Boolean FSorted = false;
    TDuplicates FDuplicates = dupIgnore;
    Boolean FCaseSensitive = false;
    Boolean FOwnsObjects = false;
};

} // namespace velmora
