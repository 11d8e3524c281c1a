#pragma once
// The ICP-Brasil signature policies a PAdES signature can name (signature-policy-identifier).

#include <QString>

// The name of the ICP-Brasil PAdES policy `oid` (dotted), "ICP-Brasil PAdES AD-RB v1.3" and
// the like; empty for an OID that is not one of them.
QString signaturePolicyName(const QString& oid);
