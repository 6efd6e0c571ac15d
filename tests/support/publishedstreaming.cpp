/*
 * Checks that a component's published properties survive a form file. Trip creates the subject on
 * a form, has TSetter move its properties from their starting values (or onto their declared
 * defaults) and describes it as pairs of name and value. It writes the form, converts it to text
 * and back, reads it into a second form and compares the two descriptions, then the subject's
 * block of text written again. What could not be set goes to NotSet, what came back changed to
 * Differences. The skip list applies to setting, describing and comparing alike.
 */
#include "tests/support/publishedstreaming.h"

#include "platform/classes/classregistry.h"
#include "platform/classes/collection.h"
#include "platform/controls/dragdrop.h"
#include "platform/classes/filer.h"
#include "platform/classes/objtext.h"
#include "platform/classes/publishing.h"
#include "platform/classes/stringlist.h"
#include "platform/classes/typinfo.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/unicode.h"

#include <algorithm>
#include <memory>
#include <sstream>

namespace velmora::test {

// Publishes the handlers by name. SetAway searches the form's methods for one that binds to an
// event's type, so an event whose type none of them fits ends up in NotSet. Describe reports a
// handler by its published name.
VELMORA_PUBLISHED(TRoundTripForm) {
    using T = TRoundTripForm;
    r.Method(u"NotifyHandler", &T::NotifyHandler);
    r.Method(u"MouseHandler", &T::MouseHandler);
    r.Method(u"MouseMoveHandler", &T::MouseMoveHandler);
    r.Method(u"KeyHandler", &T::KeyHandler);
    r.Method(u"KeyPressHandler", &T::KeyPressHandler);
    r.Method(u"ContextPopupHandler", &T::ContextPopupHandler);
    r.Method(u"GestureHandler", &T::GestureHandler);
    r.Method(u"DragDropHandler", &T::DragDropHandler);
    r.Method(u"DragOverHandler", &T::DragOverHandler);
    r.Method(u"StartDragHandler", &T::StartDragHandler);
    r.Method(u"EndDragHandler", &T::EndDragHandler);
    r.Method(u"StartDockHandler", &T::StartDockHandler);
    r.Method(u"DrawItemHandler", &T::DrawItemHandler);
    r.Method(u"MeasureItemHandler", &T::MeasureItemHandler);
    r.Method(u"CanResizeHandler", &T::CanResizeHandler);
    r.Method(u"ConstrainedResizeHandler", &T::ConstrainedResizeHandler);
    r.Method(u"MouseWheelHandler", &T::MouseWheelHandler);
    r.Method(u"MouseWheelUpDownHandler", &T::MouseWheelUpDownHandler);
}

// The form text comes last, so a failed test shows what was written beside what went wrong.
std::string TRoundTripResult::Report() const {
    std::ostringstream out;
    out << StringToUtf8(ClassName) << ":\n";
    for (const String& d : Differences) out << "  changed: " << StringToUtf8(d) << "\n";
    for (const String& n : NotSet) out << "  not set: " << StringToUtf8(n) << "\n";
    out << StringToUtf8(Text);
    return out.str();
}

namespace {

// Sub-objects are set and described this many levels below the component.
constexpr int MaxDepth = 2;

// Goes by the exact type name; any other two-valued enumeration takes the general enumeration path
// in SetAway, with the same effect.
bool IsBooleanType(PTypeInfo t) { return t->Kind == tkEnumeration && t->Name == u"Boolean"; }

// The members of an object as text, by dotted name, for comparing.
using TSkipTest = std::function<bool(TObject*, PPropInfo)>;

// Appends one entry per member to Out. String lists, bitmaps and collections are summed up by
// text, size or count and not by their own properties. Prefix carries the path so far, so the
// caption of the first item of Items is named "Items.[0].Caption".
void Describe(TObject* Object, const String& Prefix, int Depth, std::vector<std::pair<String, String>>& Out,
              const TSkipTest& Skipped) {
    if (auto* strings = dynamic_cast<TStrings*>(Object)) {
        Out.emplace_back(Prefix + u"Text", strings->GetText());
        return;
    }
    if (auto* bitmap = dynamic_cast<TBitmap*>(Object)) {
        Out.emplace_back(Prefix + u"Size", IntToStr(bitmap->GetWidth()) + u"x" + IntToStr(bitmap->GetHeight()));
        return;
    }
    if (auto* collection = dynamic_cast<TCollection*>(Object)) {
        Out.emplace_back(Prefix + u"Count", IntToStr(collection->GetCount()));
        // At the depth limit a collection still gives its count, but its items are not described.
        if (Depth < MaxDepth)
            for (Integer i = 0; i < collection->GetCount(); ++i)
                Describe(collection->GetItems(i), Prefix + u"[" + IntToStr(i) + u"].", Depth + 1, Out, Skipped);
        return;
    }
    for (PPropInfo p : GetPropList(Object->ClassType())) {
        if (Skipped(Object, p)) continue;
        const String name = Prefix + p->Name;
        String value;
        switch (p->PropType->Kind) {
        case tkClass: {
            TObject* o = GetObjectProp(Object, p);
            if (!o) {
                value = u"nil";
            } else if (auto* c = dynamic_cast<TComponent*>(o)) {
                // A referenced component is given by name alone: the second form holds a different
                // object, so a pointer could not be compared, and following the reference could
                // lead back to the subject.
                value = u"-> " + c->GetName();
            } else {
                // A sub-object adds entries for its members and none for itself, hence the jump
                // past the common entry below. At MaxDepth it adds nothing.
                if (Depth < MaxDepth) Describe(o, name + u".", Depth + 1, Out, Skipped);
                continue;
            }
            break;
        }
        case tkMethod: {
            TMethod m = GetMethodProp(Object, p);
            // An assigned event without a Code has no published name to report, so it gets a fixed
            // text.
            value = !m.Assigned() ? String(u"nil") : m.Code ? MethodName(m.Code) : String(u"(a function)");
            break;
        }
        default:
            try {
                value = GetPropValue(Object, p, true).AsString();
            } catch (const Exception& e) {
                // A getter that raises becomes part of the description, so the message is compared
                // like any value.
                value = u"(raises " + e.Message() + u")";
            }
        }
        Out.emplace_back(name, value);
    }
}

// Moves an object's properties from their present values and notes in FResult those that refuse.
// It keeps references to the skip list and the result, and a bare pointer to the form, so all
// three must outlive it.
class TSetter {
public:
    TSetter(TForm* Form, const std::vector<String>& Skip, TRoundTripResult& Result)
        : FForm(Form), FSkip(Skip), FResult(Result) {}

    // Works on one object and calls itself for sub-objects through SetObject. Plain values and
    // sub-objects are handled in the order of the property list, then the refused values again,
    // then the component references.
    void SetAll(TObject* Object, const String& Prefix, int Depth) {
        if (auto* strings = dynamic_cast<TStrings*>(Object)) {
            strings->SetText(u"First line\nSecond line\n");
            return;
        }
        if (auto* bitmap = dynamic_cast<TBitmap*>(Object)) {
            bitmap->SetSize(3, 2);
            // Describe records only the size, "3x2", so a change to this pixel can show only where
            // the written texts are compared.
            bitmap->GetCanvas()->SetPixel(1, 1, clRed);
            return;
        }
        // A collection keeps its items in a form file, not its own members.
        if (auto* collection = dynamic_cast<TCollection*>(Object)) {
            // One item is enough to test the collection; at the depth limit none is added.
            if (Depth >= MaxDepth) return;
            TCollectionItem* item;
            try {
                item = collection->Add();
            } catch (const Exception& e) {
                FResult.NotSet.push_back(Prefix + u"Add: raises " + e.Message());
                return;
            }
            SetAll(item, Prefix + u"[" + IntToStr(item->GetIndex()) + u"].", Depth + 1);
            return;
        }
        // A value may take only once a later member is set (ItemIndex after
        // Items, Down after GroupIndex): those get a second try. References
        // come last, as a reader resolves them after every property.
        std::vector<PPropInfo> again, references;
        for (PPropInfo p : GetPropList(Object->ClassType())) {
            if (Skipped(Object, p)) continue;
            if (p->PropType->Kind == tkClass) {
                // The declared class of the property decides, not the object it holds now, so a
                // null reference is sorted correctly too.
                if (GetObjectPropClass(p)->InheritsFrom(TComponent::StaticClass())) references.push_back(p);
                else SetObject(Object, p, Prefix + p->Name, Depth);
                continue;
            }
            if (!p->IsWritable()) continue;
            String why;
            if (!SetAway(Object, p, why)) again.push_back(p);
        }
        for (PPropInfo p : again) {
            String why;
            // Only the second refusal is reported; the reason from the first try is dropped.
            if (!SetAway(Object, p, why)) FResult.NotSet.push_back(Prefix + p->Name + u": " + why);
        }
        for (PPropInfo p : references) SetObject(Object, p, Prefix + p->Name, Depth);
    }

    // Each ordinal member the class gives a default, set to that default
    // where it starts elsewhere: a default that is not the value at creation
    // loses the value.
    void SetDefaults(TObject* Object) {
        for (PPropInfo p : GetPropList(Object->ClassType())) {
            if (Skipped(Object, p) || !p->HasDefault || !p->IsWritable()) continue;
            if (!tkOrdinals.Contains(p->PropType->Kind) || GetOrdProp(Object, p) == p->Default) continue;
            // A set's default is a bit mask, so it is widened without its sign: a mask with only
            // bit 31 set stays 0x80000000 and does not become 0xFFFFFFFF80000000.
            const Int64 v = p->PropType->Kind == tkSet ? Int64(Cardinal(p->Default)) : Int64(p->Default);
            try {
                // A default the setter refuses by raising is passed over without an entry in
                // NotSet.
                SetOrdProp(Object, p, v);
            } catch (const Exception&) {
            }
        }
    }

    // An entry is either a bare property name, which matches on every class, or Class.Property,
    // which matches that class and its descendants: "TControl.Hint" also skips Hint on a class
    // derived from TControl. Case does not matter.
    bool Skipped(TObject* Object, PPropInfo p) const {
        for (const String& s : FSkip) {
            if (SameText(s, p->Name)) return true;
            for (TClass c = Object->ClassType(); c; c = c->Parent)
                if (SameText(s, String(c->Name) + u"." + p->Name)) return true;
        }
        return false;
    }

private:
    void SetObject(TObject* Object, PPropInfo p, const String& Name, int Depth) {
        TObject* current = GetObjectProp(Object, p);
        TClass cls = GetObjectPropClass(p);
        if (cls->InheritsFrom(TComponent::StaticClass())) {
            if (current && !dynamic_cast<TComponent*>(current)->GetName().empty()) return; // already a named reference
            // A reference that cannot be written is left alone and not reported.
            if (!p->IsWritable()) return;
            TComponent* target = MakeReference(cls);
            if (!target) {
                FResult.NotSet.push_back(Name + u": no class to make a " + String(cls->Name) + u" of");
                return;
            }
            try {
                SetObjectProp(Object, p, target);
            } catch (const Exception& e) {
                FResult.NotSet.push_back(Name + u": raises " + e.Message());
                return;
            }
            // A setter may ignore the component without raising, so the property is read back.
            if (GetObjectProp(Object, p) != target) FResult.NotSet.push_back(Name + u": the reference did not take");
            return;
        }
        // A sub-object is changed in place, through the instance its owner already holds; where
        // there is none, nothing is set or reported.
        if (current && Depth < MaxDepth) SetAll(current, Name + u".", Depth + 1);
    }

    // A component for a reference: of the property's class when it can be
    // made, else of a registered descendant that can.
    TComponent* MakeReference(TClass Cls) {
        TClass made = Cls->CreateOwned ? Cls : nullptr;
        if (!made)
            TClassFinder(nullptr, true).GetClasses([&](TPersistentClass c) {
                // The first class that fits is kept; the test on made turns the later ones away.
                if (!made && c->CreateOwned && c->InheritsFrom(Cls)) made = c;
            });
        if (!made) return nullptr;
        RegisterClass(made); // as a program does for the classes its forms hold
        // The form owns the component and so frees it. The counter gives each one a name of its
        // own, Ref1, Ref2 and so on, which Describe needs to tell references apart.
        auto* c = static_cast<TComponent*>(made->CreateOwned(FForm));
        c->SetName(u"Ref" + IntToStr(++FReferences));
        if (auto* control = dynamic_cast<TControl*>(c)) control->SetParent(FForm);
        return c;
    }

    // Tries values of the property's kind, keeping the first one that takes.
    bool SetAway(TObject* Object, PPropInfo p, String& Why) {
        PTypeInfo t = p->PropType;
        // Runs set, then asks took, which reads the property back: a setter that quietly adjusts
        // or ignores the value fails like one that raises. Why holds the reason of the latest
        // failure, and is of use to the caller only when SetAway returns false.
        auto attempt = [&](auto set, auto took) {
            try {
                set();
            } catch (const Exception& e) {
                Why = u"raises " + e.Message();
                return false;
            }
            if (took()) return true;
            Why = u"no value took";
            return false;
        };
        switch (t->Kind) {
        case tkInteger:
        case tkChar:
        case tkWChar:
        case tkEnumeration: {
            const Int64 was = GetOrdProp(Object, p);
            std::vector<Int64> tries;
            if (IsBooleanType(t)) {
                tries = {was ? 0 : 1};
            } else if (t->Kind == tkEnumeration) {
                const Int64 count = Int64(t->EnumNames.size());
                // Starts after the present value and wraps round, leaving that value out: with 4
                // names and was at 2, it tries 3, 0, 1.
                for (Int64 i = 1; i < count; ++i) tries.push_back((was + i) % count);
            } else if (t->Kind == tkInteger) {
                // The neighbours of the present value come first, then fixed numbers for a
                // property that accepts only a few values.
                tries = {was + 1, was - 1, was + 3, 1, 2, 5, 100};
            } else {
                tries = {u'X', u'*'};
            }
            for (Int64 v : tries) {
                // Candidates outside the type's range are dropped here, so a setter is not handed
                // a number its type does not allow.
                if (v < t->MinValue || v > t->MaxValue) continue;
                if (attempt([&] { SetOrdProp(Object, p, v); }, [&] { return GetOrdProp(Object, p) == v; }))
                    return true;
            }
            return false;
        }
        case tkSet: {
            const Int64 was = GetOrdProp(Object, p);
            const size_t members = t->CompType ? t->CompType->EnumNames.size() : 0;
            for (size_t i = 0; i < members; ++i) {
                // Flips one member of the starting set at a time. For a set with members 0 and 2,
                // the mask 5, the tries are 4, 7, 1 and so on.
                const Int64 v = was ^ (Int64(1) << i);
                if (attempt([&] { SetOrdProp(Object, p, v); }, [&] { return GetOrdProp(Object, p) == v; }))
                    return true;
            }
            return false;
        }
        case tkInt64: {
            const Int64 v = GetInt64Prop(Object, p) + 1;
            return attempt([&] { SetInt64Prop(Object, p, v); }, [&] { return GetInt64Prop(Object, p) == v; });
        }
        case tkFloat: {
            const double was = GetFloatProp(Object, p);
            // A time is a day's fraction, a date a whole day.
            std::vector<double> tries = {was + 1.25, was + 2.0, 2.5, 1.0};
            if (t->Name == u"TTime") tries = {0.25, 0.5};
            else if (t->Name == u"TDate") tries = {double(Int64(was)) + 1.0, 45000.0};
            // The value must read back exactly. The fixed candidates are quarters, halves or whole
            // numbers that even single precision holds exactly, which helps a property that stores
            // less than a double.
            for (double v : tries) {
                if (attempt([&] { SetFloatProp(Object, p, v); }, [&] { return GetFloatProp(Object, p) == v; }))
                    return true;
            }
            return false;
        }
        case tkString:
        case tkLString:
        case tkWString:
        case tkUString: {
            const String was = GetStrProp(Object, p);
            // "First line" is also the first line SetAll puts into string lists, so a property
            // that accepts only a listed text can take it, at the latest on the second try.
            for (const String& v : {was + u"Set", String(u"Set"), String(u"First line")}) {
                if (attempt([&] { SetStrProp(Object, p, v); }, [&] { return GetStrProp(Object, p) == v; }))
                    return true;
            }
            return false;
        }
        case tkVariant: {
            const Variant v(String(u"Set"));
            return attempt([&] { SetVariantProp(Object, p, v); },
                           [&] { return GetVariantProp(Object, p).AsString() == u"Set"; });
        }
        case tkMethod: {
            for (PMethodInfo m : GetMethodList(FForm->ClassType())) {
                // Bind tells whether the handler fits the event's type. The first one that fits is
                // tried and its outcome is final; later methods are not considered.
                if (!m->Bind || !m->Bind(m, FForm, *t->MethodType).has_value()) continue;
                return attempt([&] { SetMethodProp(Object, p, MakeMethod(FForm, m)); },
                               [&] { return GetMethodProp(Object, p).Code == m; });
            }
            Why = u"the form has no handler of its type";
            return false;
        }
        default:
            Why = u"a kind the test does not set";
            return false;
        }
    }

    TForm* FForm;
    const std::vector<String>& FSkip;
    TRoundTripResult& FResult;
    Integer FReferences = 0;
};

TBytes FormBytes(TComponent* Root) {
    TBytesStream out{TBytes()};
    WriteComponent(&out, Root);
    TBytes bytes = out.GetBytes();
    // The stream's buffer may be longer than what was written, so it is cut to the stream's size.
    bytes.resize(std::size_t(out.GetSize()));
    return bytes;
}

// The lines of the text from "object Subject" to its "end".
String SubjectBlock(const String& Text) {
    const String head = u"  object Subject: ";
    const size_t start = Text.find(head);
    if (start == String::npos) return String();
    // The subject sits directly under the form, indented by two spaces. Objects inside it end at a
    // deeper indent, so the first "end" at two spaces is its own. The 6 takes in the line break,
    // the two spaces and "end".
    const size_t end = Text.find(u"\n  end", start);
    return Text.substr(start, end == String::npos ? String::npos : end + 6 - start);
}

// The block without the lines of the members left alone.
String WithoutSkipped(const String& Block, TComponent* Subject, const TSetter& Setter) {
    String out;
    size_t start = 0;
    while (start < Block.size()) {
        size_t end = Block.find(u'\n', start);
        if (end == String::npos) end = Block.size();
        const String line = Block.substr(start, end - start);
        start = end + 1;
        const size_t first = line.find_first_not_of(u' ');
        const size_t eq = line.find(u" = ");
        if (first != String::npos && eq != String::npos) {
            // The text between the indent and " = " is looked up as a property of Subject. For a
            // control that publishes TabOrder, "    TabOrder = 0" is dropped; a line whose name is
            // not found is kept.
            PPropInfo p = GetPropInfo(Subject, line.substr(first, eq - first));
            if (p && Setter.Skipped(Subject, p)) continue;
        }
        out += line + u"\n";
    }
    return out;
}

} // namespace

TPublishedRoundTrip::TPublishedRoundTrip(TFormFactory MakeForm) : FMakeForm(std::move(MakeForm)) {
    // Names are the test's own; a lone control has only one tab position.
    FSkip.push_back(u"Name");
    FSkip.push_back(u"TabOrder");
}

TRoundTripResult TPublishedRoundTrip::Run(TClass AClass) { return Trip(AClass, false); }

TRoundTripResult TPublishedRoundTrip::RunAtDefaults(TClass AClass) { return Trip(AClass, true); }

TRoundTripResult TPublishedRoundTrip::Trip(TClass AClass, bool AtDefaults) {
    TRoundTripResult result;
    result.ClassName = AClass->Name;
    // Owns the subject and the references made for it. It must live to the end of the trip, as the
    // last comparison still looks up properties on the subject.
    std::unique_ptr<TForm> form(FMakeForm());
    form->SetName(u"RoundTripForm");
    auto* subject = static_cast<TComponent*>(TComponentClass(AClass).Create(form.get()));
    subject->SetName(u"Subject");
    if (auto* control = dynamic_cast<TControl*>(subject)) control->SetParent(form.get());

    TSetter setter(form.get(), FSkip, result);
    if (AtDefaults) setter.SetDefaults(subject);
    else setter.SetAll(subject, u"", 0);
    // Aligned controls take their places, as on a form that shows.
    form->HandleNeeded();
    form->Realign();
    const TSkipTest skipped = [&](TObject* o, PPropInfo p) { return setter.Skipped(o, p); };
    std::vector<std::pair<String, String>> before;
    // Taken after Realign, as is the second description below, so both hold the positions that
    // alignment has settled on.
    Describe(subject, u"", 0, before, skipped);

    result.Text = ObjectBinaryToText(FormBytes(form.get()));
    std::unique_ptr<TForm> fresh(FMakeForm());
    // Reading goes through the text and not the bytes first written, so both converters are tested
    // along with the writer and the reader.
    TBytesStream in(ObjectTextToBinary(result.Text));
    ReadComponent(&in, fresh.get());
    auto* read = fresh->FindComponent(u"Subject");
    // With nothing read back there is nothing to compare, so this is the only difference reported.
    if (!read) {
        result.Differences.push_back(u"the component was not read back");
        return result;
    }
    fresh->HandleNeeded();
    fresh->Realign();
    std::vector<std::pair<String, String>> after;
    Describe(read, u"", 0, after, skipped);
    for (const auto& [name, value] : before) {
        const String& key = name; // a plain reference the lambda can capture
        // Entries are matched by name, not by place in the list. If a collection comes back empty,
        // the entries of its item "[0]" are reported as "(missing)" and the others still line up.
        auto it = std::find_if(after.begin(), after.end(), [&](const auto& a) { return a.first == key; });
        const String back = it == after.end() ? String(u"(missing)") : it->second;
        if (back != value) result.Differences.push_back(name + u": " + value + u" -> " + back);
    }
    // The component's own block of the text, written again from what was
    // read (the forms themselves may differ: a new form is placed anew).
    auto block = [&](const String& Text) { return WithoutSkipped(SubjectBlock(Text), subject, setter); };
    const String again = ObjectBinaryToText(FormBytes(fresh.get()));
    // Can catch what Describe leaves out, such as members below MaxDepth. Skipped members are
    // taken out for the comparison, but the report shows the whole block.
    if (block(again) != block(result.Text))
        result.Differences.push_back(u"written again it reads:\n" + SubjectBlock(again));
    return result;
}

std::vector<TClass> RegisteredComponentClasses(const std::function<bool(TClass)>& Accept) {
    std::vector<TClass> classes;
    TClassFinder(nullptr, true).GetClasses([&](TPersistentClass c) {
        // Accept is asked last, so it sees only component classes that can be created with an
        // owner.
        if (c->CreateOwned && c->InheritsFrom(TComponent::StaticClass()) && Accept(c)) classes.push_back(c);
    });
    return classes;
}

} // namespace velmora::test
