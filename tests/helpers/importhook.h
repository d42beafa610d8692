// Redirects a DLL's calls of an imported function by rewriting its import
// address table, read from its PE headers. Windows only.
#ifndef HEADLINE_TESTS_IMPORTHOOK_H
#define HEADLINE_TESTS_IMPORTHOOK_H

#include <windows.h>

#include <cstring>

namespace headline::test {

// Points the slot of the module's import address table for `name` from
// `dll` at `replacement`; returns what the slot held, or 0 when the module
// does not import that function. The names are read from the import name
// table, which the loader leaves as it was.
inline DWORD_PTR replaceimport(HMODULE module, const char* dll, const char* name, DWORD_PTR replacement) {
    auto* const base = reinterpret_cast<BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return 0;
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name != 0;
         ++d) {
        if (_stricmp(reinterpret_cast<const char*>(base + d->Name), dll) != 0 || d->OriginalFirstThunk == 0) continue;
        const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto* byname = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byname->Name), name) != 0) continue;
            DWORD protection = 0;
            if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &protection)) return 0;
            const DWORD_PTR original = slots->u1.Function;
            slots->u1.Function = replacement;
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
            return original;
        }
    }
    return 0;
}

// Sends the module's calls of `name` from `dll` to `replacement`, keeping
// the function they reached in `real`; false when it does not import it.
template <typename F>
bool hookimport(HMODULE module, const char* dll, const char* name, F& real, F replacement) {
    const DWORD_PTR original = replaceimport(module, dll, name, reinterpret_cast<DWORD_PTR>(replacement));
    if (original != 0) real = reinterpret_cast<F>(original);
    return original != 0;
}

// The module that holds `address`; null when none does.
inline HMODULE moduleof(const void* address) {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       static_cast<LPCSTR>(address), &module);
    return module;
}

}  // namespace headline::test

#endif
