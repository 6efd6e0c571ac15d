// The pack's shared vocabulary: option enumerations and sets, the event types
// that datasets and controls exchange, and two small stored rectangles.
#pragma once

#include "platform/classes/component.h"
#include "platform/classes/persistent.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/edit.h"
#include "platform/rtl/types.h"

#include <functional>

namespace velmora {

class TDataSet;
class TField;
class TParam;

VELMORA_ENUM(TkxGetWordOption, kxgwSkipLeadingBlanks, kxgwQuotesAsWords, kxgwStripQuotes, kxgwSpacesInWords);
using TkxGetWordOptions = TSet<TkxGetWordOption>;

VELMORA_ENUM(TkxWriteTextOption, wtoAmpersandToUnderline, wtoEllipsis, wtoWordWrap, wtoMergeCanvas, wtoTransparent,
             wtoCenterVert, wtoIsTitle, wtoDisableThemes, wtoDisabledText, wtoGridSelected);
using TkxWriteTextOptions = TSet<TkxWriteTextOption>;

VELMORA_ENUM(TkxEditAlignment, eaLeftAlignEditing, eaRightAlignEditing);

// A dataset's OnFilterOptions; bit 0 is ofoEnabled.
VELMORA_ENUM(TkxOnFilterOption, ofoEnabled, ofoShowHourGlass, ofoCancelOnEscape);
using TkxOnFilterOptions = TSet<TkxOnFilterOption>;

VELMORA_ENUM(TkxGridSortType, stAscending, stDescending, stNone);

// How a search text must match a field value: whole, at its start, anywhere.
VELMORA_ENUM(TkxLocateMatchType, mtExactMatch, mtPartialMatchStart, mtPartialMatchAny);

using TkxProcMeth = std::function<void()>;
using TkxBoolFunc = std::function<Boolean()>;
// A field value that fails its picture mask.
using TkxInvalidValueEvent = std::function<void(TDataSet* DataSet, TField* Field)>;
// The parameter that holds a field's value in the record being filtered.
using TkxFilterFieldMethod = std::function<TParam*(const String& AFieldName)>;
using TkxDataSetFilterEvent = std::function<void(TDataSet* table, Boolean& Accept)>;
using TkxPerformSearchEvent =
    std::function<void(TObject* Sender, TDataSet* LookupTable, const String& SearchField, const String& SearchValue,
                       Boolean PerformLookup, Boolean& Found)>;

// A stored form rectangle; every side is always stored.
class TkxFormPosition : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxFormPosition, TPersistent)
public:
    Integer GetLeft() const { return FLeft; }
    void SetLeft(Integer Value) { FLeft = Value; }
    Integer GetTop() const { return FTop; }
    void SetTop(Integer Value) { FTop = Value; }
    Integer GetWidth() const { return FWidth; }
    void SetWidth(Integer Value) { FWidth = Value; }
    Integer GetHeight() const { return FHeight; }
    void SetHeight(Integer Value) { FHeight = Value; }

private:
    Integer FLeft = 0;
    Integer FTop = 0;
    Integer FWidth = 0;
    Integer FHeight = 0;
};

// Four margins, 0 by default.
class TkxMargins : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxMargins, TPersistent)
public:
    Integer GetLeft() const { return FLeft; }
    void SetLeft(Integer Value) { FLeft = Value; }
    Integer GetTop() const { return FTop; }
    void SetTop(Integer Value) { FTop = Value; }
    Integer GetRight() const { return FRight; }
    void SetRight(Integer Value) { FRight = Value; }
    Integer GetBottom() const { return FBottom; }
    void SetBottom(Integer Value) { FBottom = Value; }

private:
    Integer FLeft = 0;
    Integer FTop = 0;
    Integer FRight = 0;
    Integer FBottom = 0;
};

// Lets other units invoke a component's Notification as the component's own
// code would.
class TkxCheatCastNotify : public TComponent {
    VELMORA_CLASS(TkxCheatCastNotify, TComponent)
public:
    using TComponent::TComponent;
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
    }
};

// Lets other units invoke an edit's KeyDown as the edit's own code would:
// KeyDownOf runs the edit's (virtual) KeyDown handling for Key and Shift.
class TkxCheatCastKeyDown : public TCustomEdit {
    VELMORA_CLASS(TkxCheatCastKeyDown, TCustomEdit)
public:
    using TCustomEdit::TCustomEdit;
    void KeyDown(Word& Key, TShiftState Shift) override { TCustomEdit::KeyDown(Key, Shift); }

    static void KeyDownOf(TCustomEdit* Edit, Word& Key, TShiftState Shift) {
        // Named through a class that makes the operation public; the call
        // still dispatches to the edit's own override.
        struct Access : TCustomEdit {
            using TCustomEdit::KeyDown;
        };
        (Edit->*(&Access::KeyDown))(Key, Shift);
    }
};

} // namespace velmora
