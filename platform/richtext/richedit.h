// TCustomRichEdit and TRichEdit: the class library's rich edit, a subclass
// of the "RICHEDIT50W" window class (richeditwnd.h). Like the edit, its
// state lives in the window while there is one; across a new window (a
// changed style) the whole formatted text is carried as RTF. Lines reads and
// writes the window's paragraphs; loading and saving them goes as RTF, or as
// plain text when PlainText is on.
#pragma once

#include "platform/controls/edit.h"
#include "platform/controls/memo.h"
#include "platform/controls/stylehooks.h"
#include "platform/classes/stringlist.h"
#include "platform/rtl/streams.h"

#include <functional>
#include <memory>

namespace velmora {

class TCustomRichEdit;
struct TCharFormat2;
struct TParaFormat2;

// Which character attributes a selection shares throughout.
enum TConsistentAttribute { caBold, caColor, caFace, caItalic, caSize, caStrikeOut, caUnderline, caProtected };
using TConsistentAttributes = TSet<TConsistentAttribute>;
// The selection's character format, or the default one.
enum TAttributeType { atSelected, atDefaultText };

// Character attributes read from and written to the window's selection (or
// its default format) through EM_GETCHARFORMAT / EM_SETCHARFORMAT; each
// setter changes only its own attribute. Height is in pixels at the
// screen's resolution, Size in points.
class TTextAttributes : public TPersistent {
    VELMORA_CLASS(TTextAttributes, TPersistent)
public:
    TTextAttributes(TCustomRichEdit* AOwner, TAttributeType AType) : FRichEdit(AOwner), FType(AType) {}

    // From a TFont or other text attributes; anything else raises EConvertError.
    void Assign(TPersistent* Source) override;

    TColor GetColor() const;
    void SetColor(TColor Value);
    TFontCharset GetCharset() const;
    void SetCharset(TFontCharset Value);
    TConsistentAttributes GetConsistentAttributes() const;
    Integer GetHeight() const;
    void SetHeight(Integer Value);
    TFontName GetName() const;
    void SetName(const TFontName& Value);
    TFontPitch GetPitch() const;
    void SetPitch(TFontPitch Value);
    bool GetProtected() const;
    void SetProtected(bool Value);
    Integer GetSize() const;
    void SetSize(Integer Value);
    TFontStyles GetStyle() const;
    void SetStyle(TFontStyles Value);

private:
    void GetFormat(TCharFormat2& Format) const;
    void SetFormat(TCharFormat2& Format);
    TCustomRichEdit* FRichEdit;
    TAttributeType FType;
};

enum TNumberingStyle { nsNone, nsBullet };

// The paragraph format of the selection's paragraphs through
// EM_GETPARAFORMAT / EM_SETPARAFORMAT; indents are in points.
class TParaAttributes : public TPersistent {
    VELMORA_CLASS(TParaAttributes, TPersistent)
public:
    explicit TParaAttributes(TCustomRichEdit* AOwner) : FRichEdit(AOwner) {}

    void Assign(TPersistent* Source) override;

    TAlignment GetAlignment() const;
    void SetAlignment(TAlignment Value);
    // The first line's indent, from the left margin.
    Integer GetFirstIndent() const;
    void SetFirstIndent(Integer Value);
    // The other lines' indent, from the first line's.
    Integer GetLeftIndent() const;
    void SetLeftIndent(Integer Value);
    Integer GetRightIndent() const;
    void SetRightIndent(Integer Value);
    TNumberingStyle GetNumbering() const;
    void SetNumbering(TNumberingStyle Value);
    // Tab stop Index (0 .. MAX_TAB_STOPS-1) in points; outside raises ERangeError.
    Integer GetTab(Byte Index) const;
    void SetTab(Byte Index, Integer Value);
    Integer GetTabCount() const;
    void SetTabCount(Integer Value);

private:
    void GetFormat(TParaFormat2& Format) const;
    void SetFormat(TParaFormat2& Format);
    TCustomRichEdit* FRichEdit;
};

// Carries the bytes of a file or stream into and out of a rich edit. This
// plain conversion passes them as they are (RTF, or text when the control's
// PlainText is on); a conversion registered for a file extension may
// translate another format on the way.
class TConversion : public TObject {
    VELMORA_CLASS(TConversion, TObject)
public:
    TConversion() = default;
    // Up to BufSize bytes of Stream into Buffer; answers how many (0 at the end).
    virtual Integer ConvertReadStream(TStream* Stream, Byte* Buffer, Integer BufSize);
    // The BufSize bytes of Buffer into Stream; answers how many it took.
    virtual Integer ConvertWriteStream(TStream* Stream, Byte* Buffer, Integer BufSize);
};
// A class that inherits from TConversion.
using TConversionClass = TClass;

// The paragraphs of a rich edit, read from and written to its window.
class TRichEditStrings : public TStrings {
    VELMORA_CLASS(TRichEditStrings, TStrings)
public:
    explicit TRichEditStrings(TCustomRichEdit* ARichEdit) : FRichEdit(ARichEdit) {}

    String Get(Integer Index) const override;
    Integer GetCount() const override;
    void Put(Integer Index, const String& S) override;
    void Insert(Integer Index, const String& S) override;
    void Delete(Integer Index) override;
    void Clear() override;
    String GetTextStr() const override;
    void SetTextStr(const String& Value) override;
    // As RTF, or as plain text when the control's PlainText is on. A load
    // whose RTF the window cannot read raises EReadError and keeps the text.
    // Streams go through the control's DefaultConverter, files through the
    // conversion registered for their extension (else the default one).
    using TStrings::LoadFromFile;
    using TStrings::LoadFromStream;
    using TStrings::SaveToFile;
    using TStrings::SaveToStream;
    void LoadFromFile(const String& FileName, TEncoding* Encoding) override;
    void LoadFromStream(TStream* Stream, TEncoding* Encoding) override;
    void SaveToFile(const String& FileName, TEncoding* Encoding) override;
    void SaveToStream(TStream* Stream, TEncoding* Encoding) override;

protected:
    void SetUpdateState(Boolean Updating) override;

private:
    void CheckIndex(Integer Index, Integer Count) const;
    void Load(TStream* Stream, TEncoding* Encoding, TConversionClass Conversion);
    void Save(TStream* Stream, TEncoding* Encoding, TConversionClass Conversion);
    TCustomRichEdit* FRichEdit;
};

enum TSearchType { stWholeWord, stMatchCase };
using TSearchTypes = TSet<TSearchType>;

// An edit would change protected text from StartPos to EndPos; clearing
// AllowChange refuses it.
using TRichEditProtectChange =
    std::function<void(TObject* Sender, Integer StartPos, Integer EndPos, bool& AllowChange)>;
// The control's text needs Rect (client coordinates) to show whole.
using TRichEditResizeEvent = std::function<void(TObject* Sender, TRect Rect)>;

class TCustomRichEdit : public TCustomEdit {
    VELMORA_CLASS_PUBLISHED(TCustomRichEdit, TCustomEdit)
    VELMORA_MESSAGE_MAP(TCustomRichEdit)
public:
    explicit TCustomRichEdit(TComponent* AOwner);
    ~TCustomRichEdit() override;

    TStrings* GetLines() const { return FLines.get(); }
    void SetLines(TStrings* Value) { FLines->Assign(Value); }
    TTextAttributes* GetSelAttributes() const { return FSelAttributes.get(); }
    void SetSelAttributes(TTextAttributes* Value) { FSelAttributes->Assign(Value); }
    TTextAttributes* GetDefAttributes() const { return FDefAttributes.get(); }
    void SetDefAttributes(TTextAttributes* Value) { FDefAttributes->Assign(Value); }
    TParaAttributes* GetParagraph() const { return FParagraph.get(); }
    bool GetPlainText() const { return FPlainText; }
    void SetPlainText(bool Value) { FPlainText = Value; }
    TScrollStyle GetScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle Value);
    bool GetWantReturns() const { return FWantReturns; }
    void SetWantReturns(bool Value) { FWantReturns = Value; }
    bool GetWantTabs() const { return FWantTabs; }
    void SetWantTabs(bool Value) { FWantTabs = Value; }
    bool GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    // Off: the scroll bars stay, disabled, when there is nothing to scroll.
    bool GetHideScrollBars() const { return FHideScrollBars; }
    void SetHideScrollBars(bool Value);
    // The text area on a printed page, in the printer's pixels; empty: the
    // page less its margins.
    TRect GetPageRect() const { return FPageRect; }
    void SetPageRect(const TRect& Value) { FPageRect = Value; }
    // The conversion that loads and saves streams, and files whose
    // extension has none of its own; null puts back TConversion. A class
    // that does not inherit from TConversion raises EInvalidOperation.
    TConversionClass GetDefaultConverter() const { return FDefaultConverter; }
    void SetDefaultConverter(TConversionClass Value);
    // Files named *.AExtension (without the dot, any case) load and save
    // through AConversionClass; a later registration of the same extension
    // wins. Raises EInvalidOperation for an empty extension or a class that
    // is no TConversion that can be made.
    static void RegisterConversionFormat(const String& AExtension, TConversionClass AConversionClass);
    // The conversion registered for FileName's extension, or null.
    static TConversionClass ConversionFor(const String& FileName);

    // The whole formatted text as RTF, and back (EReadError for RTF the
    // window cannot read; the text is then kept).
    // Through Conversion when one is given, else straight from the stream.
    void StreamOut(TStream* Stream, bool Rtf, TConversion* Conversion = nullptr);
    void StreamIn(TStream* Stream, bool Rtf, TConversion* Conversion = nullptr);

    // The first match of SearchStr from StartPos on within Length
    // characters, or -1. A negative StartPos or Length raises ERangeError.
    Integer FindText(const String& SearchStr, Integer StartPos, Integer Length, TSearchTypes Options);

    TNotifyEvent OnSelectionChange;
    TRichEditProtectChange OnProtectChange;
    TRichEditResizeEvent OnResizeRequest;

protected:
    virtual void SelectionChange();
    virtual void RequestSize(const TRect& Rect);
    // Protected text is kept unless an OnProtectChange allows the change.
    virtual bool ProtectChange(Integer StartPos, Integer EndPos);
    void CNNotify(TMessage& Message);
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void KeyPress(Char& Key) override;
    void AdjustHeight() override {}
    void DoSetMaxLength(Integer Value) override;

    void WMGetDlgCode(TMessage& Message);
    void WMPaint(TMessage& Message);
    void CMColorChanged(TMessage& Message);
    void CMFontChanged(TMessage& Message);
    void CMStyleChanged(TMessage& Message);
    // Gives the window the control's Color (a style hook may put the
    // style's colour in its place).
    void SendBackColor();

    template <class T>
    static void PublishRichEditMembers(TPublishedBuilder<T>& r) {
        r.Property(u"Align", &T::GetAlign, &T::SetAlign).Default(alNone);
        r.Property(u"Alignment", &T::GetAlignment, &T::SetAlignment).Default(taLeftJustify);
        r.Property(u"Anchors", &T::GetAnchors, &T::SetAnchors).Default(TAnchors{akLeft, akTop});
        r.Property(u"BiDiMode", &T::GetBiDiMode, &T::SetBiDiMode).Stored(&T::IsBiDiModeStored);
        r.Property(u"BorderStyle", &T::GetBorderStyle, &T::SetBorderStyle).Default(bsSingle);
        r.Property(u"Color", &T::GetColor, &T::SetColor).Type(TypeInfoColor()).Stored(&T::IsColorStored);
        r.Property(u"Constraints", &T::GetConstraints, &T::SetConstraints);
        r.Property(u"Enabled", &T::GetEnabled, &T::SetEnabled).Default(true);
        r.Property(u"Font", &T::GetFont, &T::SetFont).Stored(&T::IsFontStored);
        r.Property(u"HideScrollBars", &T::GetHideScrollBars, &T::SetHideScrollBars).Default(true);
        r.Property(u"HideSelection", &T::GetHideSelection, &T::SetHideSelection).Default(true);
        r.Property(u"Lines", &T::GetLines, &T::SetLines);
        r.Property(u"MaxLength", &T::GetMaxLength, &T::SetMaxLength).Default(0);
        r.Property(u"ParentBiDiMode", &T::GetParentBiDiMode, &T::SetParentBiDiMode).Default(true);
        r.Property(u"ParentColor", &T::GetParentColor, &T::SetParentColor).Default(false);
        r.Property(u"ParentFont", &T::GetParentFont, &T::SetParentFont).Default(true);
        r.Property(u"ParentShowHint", &T::GetParentShowHint, &T::SetParentShowHint).Default(true);
        r.Property(u"PlainText", &T::GetPlainText, &T::SetPlainText).Default(false);
        r.Property(u"ReadOnly", &T::GetReadOnly, &T::SetReadOnly).Default(false);
        r.Property(u"ScrollBars", &T::GetScrollBars, &T::SetScrollBars).Default(ssNone);
        r.Property(u"ShowHint", &T::GetShowHint, &T::SetShowHint).Stored(&T::IsShowHintStored);
        r.Property(u"TabOrder", &T::GetTabOrder, &T::SetTabOrder).Default(TTabOrder(-1));
        r.Property(u"TabStop", &T::GetTabStop, &T::SetTabStop).Default(true);
        r.Property(u"Visible", &T::GetVisible, &T::SetVisible).Default(true);
        r.Property(u"WantReturns", &T::GetWantReturns, &T::SetWantReturns).Default(true);
        r.Property(u"WantTabs", &T::GetWantTabs, &T::SetWantTabs).Default(false);
        r.Property(u"WordWrap", &T::GetWordWrap, &T::SetWordWrap).Default(true);
        controlpublish::WindowedLook(r);
        PublishEditEvents(r);
        r.Event(u"OnSelectionChange", &T::OnSelectionChange);
        r.Event(u"OnResizeRequest", &T::OnResizeRequest);
    }

private:
    std::unique_ptr<TRichEditStrings> FLines;
    std::unique_ptr<TTextAttributes> FSelAttributes;
    std::unique_ptr<TTextAttributes> FDefAttributes;
    std::unique_ptr<TParaAttributes> FParagraph;
    // the formatted text between one window and the next
    std::unique_ptr<TMemoryStream> FMemStream;
    TScrollStyle FScrollBars = ssNone;
    TRect FPageRect;
    TConversionClass FDefaultConverter;
    bool FPlainText = false;
    bool FWantReturns = true;
    bool FWantTabs = false;
    bool FWordWrap = true;
    bool FHideScrollBars = true;
    // the style in force when the window last heard its colour
    const void* FColorStyle = nullptr;
};

// Under a custom style that paints the client, the window's background is
// the style's edit colour rather than the control's Color.
class TRichEditStyleHook : public TEditStyleHook {
    VELMORA_CLASS(TRichEditStyleHook, TEditStyleHook)
public:
    explicit TRichEditStyleHook(TComponent* AControl) : TEditStyleHook(AControl) {}
    void WndProc(TMessage& Message) override;
};

// Forgets the registered conversion formats (for the tests' reset).
void ResetConversionFormats();

class TRichEdit : public TCustomRichEdit {
    VELMORA_CLASS_PUBLISHED(TRichEdit, TCustomRichEdit)
public:
    explicit TRichEdit(TComponent* AOwner) : TCustomRichEdit(AOwner) {}
};

} // namespace velmora
