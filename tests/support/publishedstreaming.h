// A component streamed through a form's text and back with every published
// member set away from its default: what does not come back the same (a
// default that is not the value at creation, a wrong stored rule, a setter
// that loses the value or reads another field than it writes) is reported.
//
//     test::TPublishedRoundTrip trip([] { return new TMyRoundTripForm(nullptr); });
//     test::TRoundTripResult r = trip.Run(TkxCheckBox::StaticClass());
//     EXPECT_TRUE(r.Differences.empty()) << r.Report();
//
// Properties take a value of their kind: the next enumeration member, the
// other Boolean, a set with one member more or less, a number one away,
// a string with a suffix, lines for string lists, an item for collections,
// a small picture for bitmaps; owned objects have their own members set
// (two levels deep); references point at a component made for them on the
// form. Events take a published method of the form whose type they accept;
// the form class is the caller's, so that it can publish handlers for the
// event types it needs beside those of TRoundTripForm.
#pragma once

#include "platform/controls/forms.h"
#include "platform/controls/ownerdraw.h"
#include "platform/rtl/types.h"

#include <functional>
#include <vector>

namespace velmora::test {

// A form publishing handlers for the platform's common event types.
class TRoundTripForm : public TForm {
    VELMORA_CLASS_PUBLISHED(TRoundTripForm, TForm)
public:
    using TForm::TForm;

    void NotifyHandler(TObject*) {}
    void MouseHandler(TObject*, TMouseButton, TShiftState, Integer, Integer) {}
    void MouseMoveHandler(TObject*, TShiftState, Integer, Integer) {}
    void KeyHandler(TObject*, Word&, TShiftState) {}
    void KeyPressHandler(TObject*, Char&) {}
    void ContextPopupHandler(TObject*, TPoint, bool&) {}
    void GestureHandler(TObject*, const TGestureEventInfo&, bool&) {}
    void DragDropHandler(TObject*, TObject*, Integer, Integer) {}
    void DragOverHandler(TObject*, TObject*, Integer, Integer, TDragState, bool&) {}
    void StartDragHandler(TObject*, TDragObject*&) {}
    void EndDragHandler(TObject*, TObject*, Integer, Integer) {}
    void StartDockHandler(TObject*, TDragDockObject*&) {}
    void DrawItemHandler(TWinControl*, Integer, const TRect&, TOwnerDrawState) {}
    void MeasureItemHandler(TWinControl*, Integer, Integer&) {}
    void CanResizeHandler(TObject*, Integer&, Integer&, bool&) {}
    void ConstrainedResizeHandler(TObject*, Integer&, Integer&, Integer&, Integer&) {}
    void MouseWheelHandler(TObject*, TShiftState, Integer, TPoint, bool&) {}
    void MouseWheelUpDownHandler(TObject*, TShiftState, TPoint, bool&) {}
};

struct TRoundTripResult {
    String ClassName;
    String Text;                     // the form's text as written
    std::vector<String> Differences; // "Name: before -> after" for each member that changed
    std::vector<String> NotSet;      // members no value took, with why
    // The differences, the members not set and the text, for a failure message.
    std::string Report() const;
};

class TPublishedRoundTrip {
public:
    using TFormFactory = std::function<TForm*()>;
    explicit TPublishedRoundTrip(TFormFactory MakeForm);

    // Streams one component of AClass (made with the form as owner, and as
    // parent when it is a control). Exceptions of the class pass on.
    TRoundTripResult Run(TClass AClass);
    // The same with each ordinal member that has a default set to it (where
    // the component starts with another value), every other member as made.
    TRoundTripResult RunAtDefaults(TClass AClass);

    // A member to leave alone: "Member" in every class, "Class.Member" in
    // one class (the class named as the component's, or as the sub-object's).
    void Skip(const String& Member) { FSkip.push_back(Member); }

private:
    TRoundTripResult Trip(TClass AClass, bool AtDefaults);

    TFormFactory FMakeForm;
    std::vector<String> FSkip;
};

// Every component class of the active class groups, registered for form
// files, whose name passes Accept and that can be made with an owner.
std::vector<TClass> RegisteredComponentClasses(const std::function<bool(TClass)>& Accept);

} // namespace velmora::test
