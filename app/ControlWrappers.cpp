#include "app/ControlWrappers.h"

short CPadrix::Activate() {
    VARIANT result;
    InvokeHelper(1, DISPATCH_METHOD, VT_I2, &result, {});
    return result.iVal;
}

bool CPadrix::SetPoint(short first, short cellA, short cellB) {
    VARIANT result;
    InvokeHelper(3, DISPATCH_METHOD, VT_BOOL, &result,
                 {VARIANT::I2(first), VARIANT::I2(cellA), VARIANT::I2(cellB)});
    return result.boolVal != VARIANT_FALSE;
}

void CPadrix::SetValues(short valueA, short valueB) {
    InvokeHelper(4, DISPATCH_METHOD, VT_EMPTY, nullptr, {VARIANT::I2(valueA), VARIANT::I2(valueB)});
}

void CPadrix::SetPath(const std::string& text) {
    InvokeHelper(7, DISPATCH_METHOD, VT_EMPTY, nullptr, {VARIANT::Str(text)});
}

void CPadrix::AddPath(const std::string& text) {
    InvokeHelper(8, DISPATCH_METHOD, VT_EMPTY, nullptr, {VARIANT::Str(text)});
}

void CPadrix::SetPathMark(long index) {
    InvokeHelper(9, DISPATCH_METHOD, VT_EMPTY, nullptr, {VARIANT::I4(static_cast<int32_t>(index))});
}

void CVorntext::SetNumber(short n) {
    InvokeHelper(1, DISPATCH_METHOD, VT_EMPTY, nullptr, {VARIANT::I2(n)});
}

void CZarnSWButton::SetValue(long value) {
    SetProperty(1, VARIANT::I4(static_cast<int32_t>(value)));
}
