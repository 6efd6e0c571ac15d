// A small family of example classes that shows how classes register their
// published members, used by the object-model tests.
#pragma once

#include "platform/classes/collection.h"
#include "platform/classes/component.h"
#include "platform/classes/stringlist.h"

#include <memory>

namespace velmora::sample {

VELMORA_ENUM(TSampleAlign, saNone, saTop, saBottom, saClient);
VELMORA_ENUM(TSampleOption, soBold, soItalic, soFramed);
using TSampleOptions = TSet<TSampleOption>;

// An owned sub-object, streamed as Font.Name, Font.Size.
class TSampleFont : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TSampleFont, TPersistent)
public:
    const String& GetName() const { return FName; }
    void SetName(const String& v) { FName = v; }
    Integer GetSize() const { return FSize; }
    void SetSize(Integer v) { FSize = v; }
    void Assign(TPersistent* Source) override;

private:
    String FName = u"Sans";
    Integer FSize = 8;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// An item of the shape's collection.
class TSampleItem : public TCollectionItem {
    VELMORA_CLASS_PUBLISHED(TSampleItem, TCollectionItem)
public:
    using TCollectionItem::TCollectionItem;
    const String& GetLabel() const { return FLabel; }
    void SetLabel(const String& v) {
        FLabel = v;
        Changed(false);
    }
    Integer GetValue() const { return FValue; }
    void SetValue(Integer v) { FValue = v; }
    String GetDisplayName() const override { return FLabel.empty() ? TCollectionItem::GetDisplayName() : FLabel; }
    void Assign(TPersistent* Source) override;

private:
    String FLabel;
    Integer FValue = 0;
};

class TSampleShape : public TComponent {
    VELMORA_CLASS_PUBLISHED(TSampleShape, TComponent)
public:
    explicit TSampleShape(TComponent* AOwner);
    ~TSampleShape() override;

    const String& GetCaption() const { return FCaption; }
    void SetCaption(const String& v) { FCaption = v; }
    Integer GetWidth() const { return FWidth; }
    void SetWidth(Integer v) { FWidth = v; }
    TSampleAlign GetAlign() const { return FAlign; }
    void SetAlign(TSampleAlign v) { FAlign = v; }
    TSampleOptions GetOptions() const { return FOptions; }
    void SetOptions(TSampleOptions v) { FOptions = v; }
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool v) { FVisible = v; }
    double GetRatio() const { return FRatio; }
    void SetRatio(double v) { FRatio = v; }
    Currency GetPrice() const { return FPrice; }
    void SetPrice(Currency v) { FPrice = v; }
    Int64 GetBig() const { return FBig; }
    void SetBig(Int64 v) { FBig = v; }
    Char GetInitial() const { return FInitial; }
    void SetInitial(Char v) { FInitial = v; }
    TSampleFont* GetFont() const { return FFont.get(); }
    void SetFont(TSampleFont* v) { FFont->Assign(v); }
    TSampleShape* GetBuddy() const { return FBuddy; }
    void SetBuddy(TSampleShape* v);
    const String& GetHint() const { return FHint; }
    void SetHint(const String& v) { FHint = v; }
    bool IsHintStored() const { return FHint != u"(none)"; }
    Integer GetArea() const { return FWidth * FWidth; }
    const AnsiString& GetCode() const { return FCode; }
    void SetCode(const AnsiString& v) { FCode = v; }
    const String& GetShortName() const { return FShortName; }
    void SetShortName(const String& v) { FShortName = v; }
    TDateTime GetStamp() const { return FStamp; }
    void SetStamp(TDateTime v) { FStamp = v; }
    const String& GetSecret() const { return FSecret; }
    void SetSecret(const String& v) { FSecret = v; }
    TOwnedCollection* GetItems() const { return FItems.get(); }
    void SetItems(TOwnedCollection* v) { FItems->Assign(v); }
    TStrings* GetLines() const { return FLines.get(); }
    void SetLines(TStrings* v) { FLines->Assign(v); }
    // Raw bytes kept in form files as the defined binary property "Data".
    TBytes Data;
    Integer LoadedCount = 0;

    Integer FCount = 0; // published as a field
    TNotifyEvent OnChange;

    // Published methods.
    void Clicked(TObject* Sender);
    String Describe(const String& Prefix, Integer Times) const;
    Integer Clicks = 0;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void DefineProperties(TFiler* Filer) override;
    void Loaded() override;

private:
    String FCaption;
    Integer FWidth = 64;
    TSampleAlign FAlign = saNone;
    TSampleOptions FOptions{soFramed};
    bool FVisible = true;
    double FRatio = 0;
    Currency FPrice;
    Int64 FBig = 0;
    Char FInitial = u'A';
    std::unique_ptr<TSampleFont> FFont;
    TSampleShape* FBuddy = nullptr;
    String FHint;
    AnsiString FCode;
    String FShortName;
    TDateTime FStamp = 0;
    String FSecret;
    std::unique_ptr<TOwnedCollection> FItems;
    std::unique_ptr<TStringList> FLines;
};

// A descendant that changes a default and adds members of its own.
class TSampleCircle : public TSampleShape {
    VELMORA_CLASS_PUBLISHED(TSampleCircle, TSampleShape)
public:
    explicit TSampleCircle(TComponent* AOwner) : TSampleShape(AOwner) { SetWidth(100); }
    Integer GetRadius() const { return FRadius; }
    void SetRadius(Integer v) { FRadius = v; }

private:
    Integer FRadius = 0;
};

// An integer type with identifiers for some values, as colours have.
PTypeInfo TypeInfoSampleColor();

// A dataset-like component answering calls by name (the variable protocol).
class TSampleTable : public TComponent {
    VELMORA_CLASS_PUBLISHED(TSampleTable, TComponent)
public:
    using TComponent::TComponent;
    const Variant& GetValue() const { return FValue; }
    void SetValue(const Variant& v) { FValue = v; }
    Integer GetColor() const { return FColor; }
    void SetColor(Integer v) { FColor = v; }

    Variant GetVariable(const String& VariableName);
    Variant GetVariableWithParams2(const String& VariableName, TOpenArray StartValues, TOpenArray EndValues);
    TObject* GetVariableObject(const String& VariableName, const Variant& Param);
    void SetVariable(const String& VariableName, const Variant& Value);
    bool kxFindRecord(const String& KeyValue, const String& LookupField, TSampleAlign MatchType, bool CaseSensitive);
    void Adjust(TObject* Sender, bool& Accept); // an event handler with a var parameter

    String IndexName;
    String LastCall;

private:
    Variant FValue;
    Integer FColor = 0;
};

// A root component (as a form): writes its owned components as children and
// publishes the methods its components' events call.
class TSampleForm : public TComponent {
    VELMORA_CLASS_PUBLISHED(TSampleForm, TComponent)
public:
    using TComponent::TComponent;
    const String& GetTitle() const { return FTitle; }
    void SetTitle(const String& v) { FTitle = v; }
    void ShapeChanged(TObject* Sender);
    std::vector<TObject*> Changes;
    // The order in which Loaded reached the form and its components.
    std::vector<String>* LoadLog = nullptr;

    void GetChildren(TGetChildProc Proc, TComponent* Root) override;

protected:
    void Loaded() override;

private:
    String FTitle;
};

// A descendant publishing nothing of its own.
class TSampleSquare : public TSampleShape {
    VELMORA_CLASS(TSampleSquare, TSampleShape)
public:
    using TSampleShape::TSampleShape;
};

} // namespace velmora::sample
