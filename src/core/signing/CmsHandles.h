/*
 * Each OpenSSL handle type the signing code uses is wrapped in a std::unique_ptr whose deleter
 * calls the matching free function. The two stack owners also free every certificate or CRL the
 * stack holds, not only the stack itself. shareCert and shareCrl take an extra reference before
 * wrapping, so a handle borrowed from another structure can be kept alive after that structure is
 * freed.
 */
#pragma once
// Owners for OpenSSL handles: each is a std::unique_ptr with the matching free function, so
// every handle is released on every path.

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/ocsp.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <memory>

namespace ssl {

// Calls Free only for a non-null pointer, so an empty owner does nothing on destruction.
template <typename T, void (*Free)(T*)> struct Deleter
{
    void operator()(T* p) const
    {
        if (p)
            Free(p);
    }
};

inline void freeBio(BIO* b)
{
    BIO_free(b);
}
// sk_X509_pop_free frees each element with X509_free, so a CertStack owns its certificates as well
// as the stack.
inline void freeX509Stack(STACK_OF(X509) * s)
{
    sk_X509_pop_free(s, X509_free);
}
// OPENSSL_free is a macro, so it needs this function to be usable as a template argument.
inline void freeOpenSslBytes(unsigned char* p)
{
    OPENSSL_free(p);
}
// Like freeX509Stack, every CRL in the stack is freed with it.
inline void freeCrlStack(STACK_OF(X509_CRL) * s)
{
    sk_X509_CRL_pop_free(s, X509_CRL_free);
}

using Pkey = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using CertStack = std::unique_ptr<STACK_OF(X509), Deleter<STACK_OF(X509), freeX509Stack>>;
using Cms = std::unique_ptr<CMS_ContentInfo, Deleter<CMS_ContentInfo, CMS_ContentInfo_free>>;
using Bio = std::unique_ptr<BIO, Deleter<BIO, freeBio>>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX, EVP_MD_CTX_free>>;
using Bignum = std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_free>>;
using Bytes = std::unique_ptr<unsigned char, Deleter<unsigned char, freeOpenSslBytes>>;
using Crl = std::unique_ptr<X509_CRL, Deleter<X509_CRL, X509_CRL_free>>;
using CrlStack = std::unique_ptr<STACK_OF(X509_CRL), Deleter<STACK_OF(X509_CRL), freeCrlStack>>;
using OcspResponse = std::unique_ptr<OCSP_RESPONSE, Deleter<OCSP_RESPONSE, OCSP_RESPONSE_free>>;
using OcspBasic = std::unique_ptr<OCSP_BASICRESP, Deleter<OCSP_BASICRESP, OCSP_BASICRESP_free>>;
using OcspCertId = std::unique_ptr<OCSP_CERTID, Deleter<OCSP_CERTID, OCSP_CERTID_free>>;
using Store = std::unique_ptr<X509_STORE, Deleter<X509_STORE, X509_STORE_free>>;
using StoreCtx = std::unique_ptr<X509_STORE_CTX, Deleter<X509_STORE_CTX, X509_STORE_CTX_free>>;
using Policies =
    std::unique_ptr<CERTIFICATEPOLICIES, Deleter<CERTIFICATEPOLICIES, CERTIFICATEPOLICIES_free>>;
using GeneralNames = std::unique_ptr<GENERAL_NAMES, Deleter<GENERAL_NAMES, GENERAL_NAMES_free>>;

// A new reference to `cert` (X509_up_ref), owned.
inline Cert shareCert(X509* cert)
{
    // A null pointer passes through as an empty owner without touching any reference count.
    if (cert)
        X509_up_ref(cert);
    return Cert(cert);
}

// A new reference to `crl` (X509_CRL_up_ref), owned.
inline Crl shareCrl(X509_CRL* crl)
{
    // Same rule as shareCert: null gives an empty owner.
    if (crl)
        X509_CRL_up_ref(crl);
    return Crl(crl);
}

} // namespace ssl
