// Reference counting shared by every host interface, and the one smart
// pointer through which the plug-in holds host objects.
#pragma once

#include <cstdint>
#include <utility>

namespace vspl {

// Every host interface starts with these two entries. The destructor is
// protected and non-virtual: host objects are never deleted by the plug-in,
// and the table must stay a plain table of function pointers.
class HostObject {
public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    HostObject() = default;
    HostObject(const HostObject&) = default;
    HostObject& operator=(const HostObject&) = default;
    ~HostObject() = default;
};

// Holds one reference to a host object. Made from a raw (borrowed) pointer it
// adds a reference; it releases it when it dies or is reset. Getters of the
// host return borrowed pointers, so wrapping their result is always right.
template <class T>
class HostPtr {
public:
    HostPtr() noexcept = default;
    HostPtr(std::nullptr_t) noexcept {}
    explicit HostPtr(T* object) noexcept : object_(object) { Acquire(); }
    HostPtr(const HostPtr& other) noexcept : object_(other.object_) { Acquire(); }
    HostPtr(HostPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    ~HostPtr() { ReleaseHeld(); }

    HostPtr& operator=(HostPtr other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }

    // Replaces the held object with a borrowed pointer, adding a reference.
    void Reset(T* object = nullptr) noexcept { *this = HostPtr(object); }

    T* Get() const noexcept { return object_; }
    T* operator->() const noexcept { return object_; }
    T& operator*() const noexcept { return *object_; }
    explicit operator bool() const noexcept { return object_ != nullptr; }

private:
    void Acquire() noexcept {
        if (object_) object_->AddRef();
    }
    void ReleaseHeld() noexcept {
        if (object_) std::exchange(object_, nullptr)->Release();
    }

    T* object_ = nullptr;
};

}  // namespace vspl
