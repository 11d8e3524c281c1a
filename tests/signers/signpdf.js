// Signs a PDF with the @signpdf packages (an independent signer for the verifier's tests).
// Usage: node signpdf.js INPUT.pdf OUTPUT.pdf CERT.p12 PASSWORD [NAME]
'use strict';
const fs = require('fs');
const path = require('path');
const modules = path.join(__dirname, '..', 'node_modules');
const { SignPdf } = require(path.join(modules, '@signpdf', 'signpdf'));
const { P12Signer } = require(path.join(modules, '@signpdf', 'signer-p12'));
const { plainAddPlaceholder } = require(path.join(modules, '@signpdf', 'placeholder-plain'));

async function main() {
    const [input, output, p12, passphrase, name] = process.argv.slice(2);
    const withPlaceholder = plainAddPlaceholder({
        pdfBuffer: fs.readFileSync(input),
        reason: 'Teste',
        contactInfo: 'teste@example.com',
        name: name === undefined ? 'Assinante signpdf' : name,
        location: 'Brasil',
    });
    const signer = new P12Signer(fs.readFileSync(p12), { passphrase });
    const signed = await new SignPdf().sign(withPlaceholder, signer);
    fs.writeFileSync(output, signed);
}

main().catch((e) => {
    console.error(e && e.message ? e.message : e);
    process.exit(1);
});
