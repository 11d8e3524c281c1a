#include "core/verification/SignaturePolicies.h"

#include <array>

namespace {

struct Policy
{
    const char* oid;
    const char* name;
};

// The policies of the ICP-Brasil list of approved PAdES policies (LPA), every version that
// existing signatures can name.
constexpr std::array kPolicies{
    Policy{"2.16.76.1.7.1.11.1", "ICP-Brasil PAdES AD-RB v1.0"},
    Policy{"2.16.76.1.7.1.11.1.1", "ICP-Brasil PAdES AD-RB v1.1"},
    Policy{"2.16.76.1.7.1.11.1.2", "ICP-Brasil PAdES AD-RB v1.2"},
    Policy{"2.16.76.1.7.1.11.1.3", "ICP-Brasil PAdES AD-RB v1.3"},
    Policy{"2.16.76.1.7.1.12.1", "ICP-Brasil PAdES AD-RT v1.0"},
    Policy{"2.16.76.1.7.1.12.1.1", "ICP-Brasil PAdES AD-RT v1.1"},
    Policy{"2.16.76.1.7.1.12.1.2", "ICP-Brasil PAdES AD-RT v1.2"},
    Policy{"2.16.76.1.7.1.12.1.3", "ICP-Brasil PAdES AD-RT v1.3"},
    Policy{"2.16.76.1.7.1.13.1", "ICP-Brasil PAdES AD-RC v1.0"},
    Policy{"2.16.76.1.7.1.13.1.1", "ICP-Brasil PAdES AD-RC v1.1"},
    Policy{"2.16.76.1.7.1.13.1.2", "ICP-Brasil PAdES AD-RC v1.2"},
    Policy{"2.16.76.1.7.1.13.1.3", "ICP-Brasil PAdES AD-RC v1.3"},
    Policy{"2.16.76.1.7.1.13.1.4", "ICP-Brasil PAdES AD-RC v1.4"},
    Policy{"2.16.76.1.7.1.14.1", "ICP-Brasil PAdES AD-RA v1.0"},
    Policy{"2.16.76.1.7.1.14.1.1", "ICP-Brasil PAdES AD-RA v1.1"},
    Policy{"2.16.76.1.7.1.14.1.2", "ICP-Brasil PAdES AD-RA v1.2"},
    Policy{"2.16.76.1.7.1.14.1.3", "ICP-Brasil PAdES AD-RA v1.3"},
    Policy{"2.16.76.1.7.1.14.1.4", "ICP-Brasil PAdES AD-RA v1.4"},
};

} // namespace

QString signaturePolicyName(const QString& oid)
{
    for (const Policy& p : kPolicies)
        if (oid == QLatin1String(p.oid))
            return QString::fromLatin1(p.name);
    return {};
}
