// The loopback services of a long-term signing benchmark, kept up while zolvane-cli runs under
// farm-bench: the tests' PKI (OCSP, CRLs, issuers' certificates), a time-stamp server signed
// by its authority, and a SoftHSM2 token holding its signer. Writes a shell file of variables
// (SOFTHSM2_CONF, the module, the time-stamp server's address, the root to trust) and serves
// until standard input closes.
//
//   build/bin/bench_servidores VARIAVEIS.sh

#include "PkiServer.h"
#include "TestToken.h"
#include "TsaServer.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "uso: bench_servidores VARIAVEIS.sh\n");
        return 2;
    }
    PkiServer pki;
    TsaServer tsa(pki);
    fixtures::TestToken token(QStringLiteral("Bench LT"));
    if (!pki.ok() || !tsa.ok() || !token.ok()) {
        std::fprintf(stderr, "os serviços não começaram\n");
        return 1;
    }
    token.addIssued(pki.signer(), QStringLiteral("Ana Pereira Teste"), {&pki.intermediate()});
    QFile vars(QString::fromLocal8Bit(argv[1]));
    if (!vars.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    vars.write("SOFTHSM2_CONF='" + QFile::encodeName(token.configPath()) + "'\n");
    vars.write("MODULO='" + QFile::encodeName(fixtures::TestToken::modulePath()) + "'\n");
    vars.write("CARIMBO='" + tsa.url().toUtf8() + "'\n");
    vars.write("RAIZ='" + QFile::encodeName(pki.root().pemPath) + "'\n");
    vars.close();
    std::fprintf(stderr, "pronto: %s\n", argv[1]);
    // The servers answer on threads of their own; this one waits for the end of its input.
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}
