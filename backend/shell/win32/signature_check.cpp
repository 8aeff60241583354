/*
 * Has Windows verify a file's Authenticode signature, then compares the signer's display name with
 * the publisher expected. The name is read from the state the verification leaves in the trust
 * data, so that state must stay open until the name is copied; a guard object closes it on return.
 */
#include "signature_check.h"

#include <windows.h>
// After windows.h, which they build on.
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <vector>

#include "windows/windows_text.h"

namespace tessaly::shell {

MaybeError checkSignedBy(const std::wstring& file, const std::wstring& publisher) {
  WINTRUST_FILE_INFO fileInfo{};
  fileInfo.cbStruct = sizeof fileInfo;
  fileInfo.pcwszFilePath = file.c_str();
  WINTRUST_DATA trust{};
  trust.cbStruct = sizeof trust;
  trust.dwUIChoice = WTD_UI_NONE;
  trust.fdwRevocationChecks = WTD_REVOKE_NONE;
  trust.dwUnionChoice = WTD_CHOICE_FILE;
  trust.pFile = &fileInfo;
  trust.dwStateAction = WTD_STATEACTION_VERIFY;
  GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  const LONG verdict = ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &trust);
  // The state holds the signer's chain until closed, on every way out.
  struct Close {
    // References, because the closing call must get the same state handle the verification stored
    // in `trust`.
    GUID& action;
    WINTRUST_DATA& trust;
    ~Close() {
      trust.dwStateAction = WTD_STATEACTION_CLOSE;
      ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &trust);
    }
  } close{action, trust};
  if (verdict != ERROR_SUCCESS)
    return "The downloaded installer's signature does not hold: " + platform::systemMessage(static_cast<HRESULT>(verdict));

  CRYPT_PROVIDER_DATA* provider = ::WTHelperProvDataFromStateData(trust.hWVTStateData);
  CRYPT_PROVIDER_SGNR* signer = provider ? ::WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
  // Entry 0 of the chain is the signer's own certificate; it belongs to the open state and is not
  // freed here.
  const CERT_CONTEXT* certificate =
      signer && signer->csCertChain > 0 && signer->pasCertChain ? signer->pasCertChain[0].pCert : nullptr;
  if (!certificate) return std::string("The downloaded installer's signer cannot be read");
  const DWORD length = ::CertGetNameStringW(certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, nullptr, 0);
  // The length counts the ending null: 22 for "Microsoft Corporation".
  std::vector<wchar_t> name(length ? length : 1, L'\0');
  ::CertGetNameStringW(certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name.data(), length);
  // Read up to the null: a string built from the whole vector would hold the null too and not
  // equal the publisher.
  if (std::wstring(name.data()) != publisher)
    return "The downloaded installer is signed by " + platform::narrow(name.data()) + ", not by " +
           platform::narrow(publisher);
  return std::nullopt;
}

}  // namespace tessaly::shell
