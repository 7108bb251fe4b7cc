/*
 * Defines the result type of the automation calls, its codes and the test for success, which looks
 * at the sign alone.
 */
#pragma once
// Result codes of automation calls: 32-bit signed, negative on failure.
#include <cstdint>

namespace comlite {

using HRESULT = std::int32_t;

constexpr HRESULT S_OK = 0;
// Not a failure: Succeeded(S_FALSE) is true, since 1 >= 0.
constexpr HRESULT S_FALSE = 1;
// The top bit makes the cast value negative: 0x80004001 becomes -2147467263.
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT CONNECT_E_NOCONNECTION = static_cast<HRESULT>(0x80040200u);
constexpr HRESULT CONNECT_E_ADVISELIMIT = static_cast<HRESULT>(0x80040201u);

constexpr bool Succeeded(HRESULT hr) { return hr >= 0; }

}  // namespace comlite
