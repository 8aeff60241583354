/*
 * Supplies the reference counting and interface lookup that a COM class of one interface needs, so
 * a derived class writes only that interface's own methods.
 */
#pragma once
// IUnknown for our own COM objects of one interface: counted, deleted on the last Release.
#include <windows.h>
#include <unknwn.h>

#include <atomic>

namespace tessaly::shell {

template <class Interface>
class ComObject : public Interface {
 public:
  explicit ComObject(const IID& iid) : iid_(iid) {}
  virtual ~ComObject() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, iid_)) {
      *object = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // Kept in a local, since the object and its counter are gone after the delete.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 private:
  // Starts at one, the creator's own reference: hand a new object to ComPtr with Attach, or it is
  // counted twice and never deleted.
  std::atomic<ULONG> references_{1};
  const IID& iid_;
};

}  // namespace tessaly::shell
