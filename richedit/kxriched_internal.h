// What the rich edit's source files share: a value set for a scope.
#pragma once

namespace velmora::kxriched_detail {

// A value set for the length of a scope, put back however it ends.
template <class T>
class TScopedValue {
public:
    TScopedValue(T& Ref, T Value) : FRef(Ref), FOld(Ref) { FRef = Value; }
    ~TScopedValue() { FRef = FOld; }
    TScopedValue(const TScopedValue&) = delete;
    TScopedValue& operator=(const TScopedValue&) = delete;

private:
    T& FRef;
    T FOld;
};

} // namespace velmora::kxriched_detail
