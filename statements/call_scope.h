// The scope of one subroutine call: the copies of the subroutine's parameters and the binding of
// the call's arguments to them (by reference or by value, by the parameter's type).
#pragma once
#include "kestrun.h"

namespace kestrun {

// Makes the scope head of a call (an empty record with frameMarker set) followed by a copy of
// each parameter of the template that templateHead starts (a scope kept for that template when
// there is one): name, type, count, capacity, rowLength, aux, dims, frameMarker, isBorrowed and
// isArray, with zeroed storage of its own when the parameter has storage. Null with errorCode 2 when memory runs out (nothing is left
// allocated).
Variable* makeParameterScope(Kestrun& k, const Variable* templateHead);

// Binds arguments 1.. of st to the parameters after head, in order, while both exist; extra
// arguments are ignored and are not evaluated. Each argument is fetched in the caller's scope.
// Afterwards every STRING parameter that received nothing gets an empty string of its own, so
// string handlers never meet a null text; other parameters without storage stay without (reads
// give 0, stores fail with 11). False with errorCode set at the first argument that cannot be
// bound (14 or 62, or the fetch's error).
bool bindArguments(Kestrun& k, Statement* st, Variable* head);

// Keeps the scope of the call now returning, whose parameters hang from head, for the next call
// of the subroutine whose parameter template templateHead starts (makeParameterScope takes it
// from there): only when the current scope is still that template's copy as the call made it
// (Kestrun::ScopeShape), every parameter takes numbers by value and no pointer designated one.
// True when kept: the scope is then out of the chains (the caller restores the caller's scope)
// and must not be released; false, with nothing changed, when the caller releases it as usual.
bool keepScopeForNextCall(Kestrun& k, Variable* head, const Variable* templateHead);

// True when every parameter after templateHead takes an integer argument by value the plain way:
// a numeric scalar (INT, UINT, WORD, FLOAT, DOUBLE, INT64, UINT64) with storage of its own.
bool takesIntegersByValue(const Variable* templateHead);

// True when v is an integer in the 32-bit range: a number argument that the general way writes as
// decimal digits, which the argument fetch reads back as that INT.
inline bool isInt32Integer(double v) {
    return v >= -2147483648.0 && v <= 2147483647.0 && v == static_cast<double>(static_cast<std::int32_t>(v));
}

// Binds values[0..count) to the parameters after head, in order, while both exist, as the
// general binding binds a number argument that reads as an INT. Only for a scope made from a
// template that takesIntegersByValue.
void bindIntegers(Variable* head, const std::int32_t* values, int count);

}  // namespace kestrun
