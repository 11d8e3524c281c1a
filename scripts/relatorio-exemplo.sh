#!/bin/sh
# Renders docs/screenshots/relatorio-veredictos.png: the verification report over three files
# signed with a test CA made here (openssl, NSS tools, poppler's pdfsig): one signed by a
# signer whose root is trusted (--ac-confiavel), one by a signer of another CA that is not
# trusted, and a copy of the first changed after signing. Nothing is downloaded.
# Usage: scripts/relatorio-exemplo.sh [build folder]   (default: build)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
cmake --build "$build" --target zolvane-cli >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

cat > ext.cnf <<'EOF'
[leaf]
basicConstraints=CA:false
keyUsage=critical,digitalSignature,nonRepudiation
subjectKeyIdentifier=hash
authorityKeyIdentifier=keyid
crlDistributionPoints=URI:http://127.0.0.1/teste.crl
EOF

# A CA and a signer under it; $1: folder, $2: CA name, $3: signer name.
ca_and_signer() {
    mkdir -p "$1/nss"
    openssl req -x509 -newkey rsa:2048 -nodes -keyout "$1/ca.key" -out "$1/ca.pem" \
        -days 3650 -subj "/CN=$2" -addext "basicConstraints=critical,CA:true" \
        -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
    openssl req -newkey rsa:2048 -nodes -keyout "$1/signer.key" -out "$1/signer.csr" -utf8 \
        -subj "/CN=$3/O=Zolvane" 2>/dev/null
    openssl x509 -req -in "$1/signer.csr" -CA "$1/ca.pem" -CAkey "$1/ca.key" -CAcreateserial \
        -out "$1/signer.pem" -days 3650 -extfile ext.cnf -extensions leaf 2>/dev/null
    openssl pkcs12 -export -in "$1/signer.pem" -inkey "$1/signer.key" -certfile "$1/ca.pem" \
        -out "$1/signer.p12" -passout pass:exemplo -name signer
    certutil -N -d "sql:$1/nss" --empty-password
    pk12util -i "$1/signer.p12" -d "sql:$1/nss" -W exemplo >/dev/null
}
ca_and_signer confiavel "AC Exemplo Zolvane" "José da Silva Exemplo"
ca_and_signer outra "AC Desconhecida" "Maria Souza Exemplo"

gs -q -sDEVICE=pdfwrite -dCompressPages=false -o contrato.pdf \
    -c "/Helvetica findfont 24 scalefont setfont 72 720 moveto (Contrato de exemplo) show showpage"
pdfsig -nssdir "sql:confiavel/nss" -add-signature -nick signer -reason Exemplo \
    contrato.pdf contrato-assinado.pdf >/dev/null 2>&1
pdfsig -nssdir "sql:outra/nss" -add-signature -nick signer -reason Exemplo \
    contrato.pdf contrato-outra-ac.pdf >/dev/null 2>&1
# The same number of bytes, another text: the signed bytes no longer match.
sed 's/(Contrato de exemplo)/(Contrato alterado!!)/' contrato-assinado.pdf > contrato-alterado.pdf

# Dates in the report are local time: show them as in Brasília.
TZ=America/Sao_Paulo "$build/bin/zolvane-cli" verificar --ac-confiavel confiavel/ca.pem --relatorio relatorio.pdf \
    contrato-assinado.pdf contrato-outra-ac.pdf contrato-alterado.pdf || true
pdftoppm -png -r 100 -singlefile relatorio.pdf "$root/docs/screenshots/relatorio-veredictos"
