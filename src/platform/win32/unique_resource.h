/*
 * Wraps an OS handle in an owner that can only be moved and that closes the handle when it is
 * destroyed. Each traits struct names a handle type, the value that means "no handle" and the call
 * that frees it, and the aliases at the end bind each kind to its traits. Ownership passes only by
 * move, and release hands the handle out without closing it.
 */
#pragma once
// One move-only owner per kind of OS handle. Each kind supplies a traits type
// with its invalid value and its close call.
#include <utility>

#include <winsock2.h>
#include <windows.h>

namespace morvalen::platform::win32 {

// Traits must provide Handle, a static Invalid() and a static Close(Handle). Close is called only
// with a value other than Invalid().
template <typename Traits>
class UniqueResource {
 public:
  using Handle = typename Traits::Handle;

  UniqueResource() = default;
  explicit UniqueResource(Handle handle) : handle_(handle) {}
  UniqueResource(const UniqueResource&) = delete;
  UniqueResource& operator=(const UniqueResource&) = delete;
  // The source is left holding Invalid(), so its destructor closes nothing.
  UniqueResource(UniqueResource&& other) noexcept : handle_(other.release()) {}
  UniqueResource& operator=(UniqueResource&& other) noexcept {
    // The handle this owner held is closed before it takes over the other's.
    if (this != &other) reset(other.release());
    return *this;
  }
  ~UniqueResource() { reset(); }

  Handle get() const { return handle_; }
  // Tests against the traits' invalid value, not against zero. For file handles, NULL counts as
  // held and INVALID_HANDLE_VALUE counts as empty.
  explicit operator bool() const { return handle_ != Traits::Invalid(); }
  Handle release() { return std::exchange(handle_, Traits::Invalid()); }
  void reset(Handle handle = Traits::Invalid()) {
    // The new handle is stored before the old one is closed, so handle_ never names a closed
    // handle, even while Close runs.
    Handle old = std::exchange(handle_, handle);
    if (old != Traits::Invalid()) Traits::Close(old);
  }

 private:
  Handle handle_ = Traits::Invalid();
};

struct FileHandleTraits {
  using Handle = HANDLE;
  // CreateFile reports failure with INVALID_HANDLE_VALUE rather than NULL, which is why file
  // handles have traits apart from kernel handles.
  static Handle Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(Handle h) { ::CloseHandle(h); }
};
// Handles whose failure value is NULL (mappings, processes, events).
struct KernelHandleTraits {
  using Handle = HANDLE;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle h) { ::CloseHandle(h); }
};
struct FindHandleTraits {
  using Handle = HANDLE;
  // FindFirstFile's failure value. Its handles must be freed with FindClose, not CloseHandle.
  static Handle Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(Handle h) { ::FindClose(h); }
};

struct SocketTraits {
  using Handle = SOCKET;
  static Handle Invalid() { return INVALID_SOCKET; }
  static void Close(Handle h) { ::closesocket(h); }
};
struct RegKeyTraits {
  using Handle = HKEY;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle h) { ::RegCloseKey(h); }
};
struct ModuleTraits {
  using Handle = HMODULE;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle h) { ::FreeLibrary(h); }
};
// COM interface pointers: one reference, released when the owner goes.
template <typename Interface>
struct ComTraits {
  using Handle = Interface*;
  static Handle Invalid() { return nullptr; }
  // Releases the one reference the owner holds. reset never calls Close with a null pointer.
  static void Close(Handle h) { h->Release(); }
};

struct WindowTraits {
  using Handle = HWND;
  static Handle Invalid() { return nullptr; }
  // DestroyWindow only works on the thread that created the window, so the owner must be destroyed
  // there.
  static void Close(Handle h) { ::DestroyWindow(h); }
};

using UniqueFileHandle = UniqueResource<FileHandleTraits>;
using UniqueKernelHandle = UniqueResource<KernelHandleTraits>;
using UniqueFindHandle = UniqueResource<FindHandleTraits>;
using UniqueSocket = UniqueResource<SocketTraits>;
using UniqueRegKey = UniqueResource<RegKeyTraits>;
using UniqueModule = UniqueResource<ModuleTraits>;
using UniqueWindow = UniqueResource<WindowTraits>;
// ComPtr adopts a reference the caller already owns and never calls AddRef.
template <typename Interface>
using ComPtr = UniqueResource<ComTraits<Interface>>;

}  // namespace morvalen::platform::win32
