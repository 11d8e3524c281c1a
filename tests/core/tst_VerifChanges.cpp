// What may be written after an approval signature: the attack classes on incremental updates
// (changed content, pages or catalog, updates without their cross-reference section, /Prev
// tricks) and the shadow attacks (hide, replace, hide-and-replace), against files signed by
// independent signers and by our own, and the honest updates that must keep a signature valid.

#include "ChangeFixtures.h"
#include "core/verification/VerifCertification.h"
#include "core/verification/VerifChanges.h"

#include <QRegularExpression>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

using namespace fixtures;
using namespace verif;

namespace {

// `out` with the /Prev of its last update naming that update's own section.
QByteArray withPrevOnItself(QByteArray out)
{
    // The capture is the offset after the file's final startxref, which is where the last update's
    // cross-reference section begins. The `$` anchor, with trailing whitespace allowed, skips the
    // startxref lines of earlier revisions.
    static const QRegularExpression last("startxref\\s+(\\d+)\\s+%%EOF\\s*$");
    const QByteArray self = last.match(QString::fromLatin1(out)).captured(1).toLatin1();
    // Adding 6, the length of "/Prev ", moves past the key to the first digit of the value in the
    // last trailer.
    const qint64 prevAt = out.lastIndexOf("/Prev ") + 6;
    // The value is taken to end at the next space, which is how the trailers here are written.
    const qint64 prevEnd = out.indexOf(' ', prevAt);
    // For example, "/Prev 1834 " in a section found at startxref 2710 becomes "/Prev 2710 ", so
    // following /Prev leads back to the same section.
    return out.replace(prevAt, prevEnd - prevAt, self);
}

// `text` with `from` replaced by `to`; `from` must be there.
QByteArray replaced(QByteArray text, const QByteArray& from, const QByteArray& to)
{
    // A missing `from` is reported as a test failure but does not stop the test; replace() then
    // changes nothing. Every occurrence is replaced, not only the first.
    EXPECT_TRUE(text.contains(from)) << text.toStdString();
    return text.replace(from, to);
}

// `text` with `item` put last in the array that follows `key` (qpdf writes "/Key [ ... ]").
QByteArray withLast(QByteArray text, const QByteArray& key, const QByteArray& item)
{
    // Only the first "key [ " is used, so the key must appear once in `text`.
    const qint64 at = text.indexOf(key + " [ ");
    EXPECT_GE(at, 0) << text.toStdString();
    // The item goes just before the first ']' after the key. For example, "/Fields [ 10 0 R 11 0 R
    // ]" with "91 0 R" becomes "/Fields [ 10 0 R 11 0 R 91 0 R ]".
    return text.insert(text.indexOf(']', at), item + " ");
}

// The exact resource text of the unsigned form (object 12) that replaced() searches for when a
// test swaps the form's fonts.
const QByteArray kFormFont = "/DR << /Font << /Helv 3 0 R >> >>";

// The form's fonts (each signer adds its own) written again in an object of their own (97)
// with one font more, /Helv as a new object (98) holding `helv`; with `ownDr`, the form's
// resources too become an object (96).
QByteArray formFontsMoved(const QString& f, const QByteArray& pdf, const QByteArray& helv,
                          bool ownDr)
{
    // The lazy capture stops at the first " >> >>", so it holds only the entries of the /Font
    // dictionary.
    static const QRegularExpression fonts("/DR << /Font << (.*?) >> >>");
    const QByteArray form = objectText(f, 12);
    const auto m = fonts.match(QString::fromLatin1(form));
    EXPECT_TRUE(m.hasMatch()) << form.toStdString();
    // For example, "/Helv 3 0 R" alone yields object 97 "<< /Helv 98 0 R /ZaDb 99 0 R >>". Any
    // font another signer added is carried over as it stands.
    const QByteArray entries = m.captured(1).toLatin1();
    // Object 97 is the moved font dictionary, 98 the new /Helv and 99 the extra ZapfDingbats font.
    // This extra font is the "one font more".
    QMap<int, QByteArray> objects{
        {97, "<< " + replaced(entries, "/Helv 3 0 R", "/Helv 98 0 R") + " /ZaDb 99 0 R >>"},
        {98, "<< /Type /Font /Subtype /Type1 /BaseFont /" + helv + " >>"},
        {99, "<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>"}};
    QByteArray newForm = form;
    // The whole matched /DR dictionary is swapped for either a reference to object 96 or an inline
    // /DR whose /Font points at 97. Either way the chain ends in 97 and then 98.
    newForm.replace(m.capturedStart(), m.capturedLength(),
                    ownDr ? QByteArray("/DR 96 0 R") : QByteArray("/DR << /Font 97 0 R >>"));
    // Only with `ownDr` does object 96 exist, giving the chain form, 96, 97, 98.
    if (ownDr)
        objects[96] = "<< /Font 97 0 R >>";
    objects[12] = newForm;
    // All the objects go into one update, so the form and its new fonts arrive in the same
    // revision.
    return appendUpdate(pdf, objects);
}

// The incremental saving attacks and the shadow attacks, on an approval signature.
const Case kApprovalAttacks[] = {
    {"content stream replaced", [](auto&, auto& pdf) { return withContentChanged(pdf); }, false,
     "alterado depois da assinatura (objeto 5 0)"},
    {"page added",
     [](auto&, auto& pdf) {
         // The new page 93 draws stream 7, which is already in the signed revision, and the Pages
         // node now counts two pages.
         return appendUpdate(
             pdf, {{2, "<< /Type /Pages /Kids [ 4 0 R 93 0 R ] /Count 2 >>"},
                   {93, "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 595 842 ] /Contents 7 0 R "
                        ">>"}});
     },
     false, "páginas foram acrescentadas"},
    {"catalog replaced by a new one",
     [](auto& f, auto& pdf) {
         // The update carries a copy of the catalog as object 94.
         QByteArray out = appendUpdate(pdf, {{94, objectText(f, 1)}});
         // The last "/Root 1 0 R" is the one in the trailer just appended. Replacing its 11
         // characters makes that trailer's root object 94.
         const qint64 at = out.lastIndexOf("/Root 1 0 R");
         return out.replace(at, 11, "/Root 94 0 R");
     },
     false, "catálogo do documento foi substituído"},
    {"catalog gains an open action",
     [](auto& f, auto& pdf) {
         QByteArray root = objectText(f, 1);
         // The catalog text is otherwise unchanged; only an /OpenAction is put ahead of /Type.
         root.replace("/Type /Catalog", "/OpenAction << /S /URI /URI (http://127.0.0.1/) >> "
                                        "/Type /Catalog");
         return appendUpdate(pdf, {{1, root}});
     },
     false, "catálogo do documento foi alterado"},
    {"objects appended without a cross-reference section",
     [](auto&, auto& pdf) { return pdf + "5 0 obj\n" + stream({}, kFakeContent) + "\nendobj\n"; },
     false, "fora de uma revisão"},
    {"update without trailer",
     [](auto&, auto& pdf) {
         // The offset is taken before appending, so it is exactly where "5 0 obj" will start. The
         // cross-reference entry is therefore correct, but no trailer or startxref follows it.
         const qint64 at = pdf.size();
         // Classic cross-reference entries hold a 10-digit offset, so 48213 becomes "0000048213".
         return pdf + "5 0 obj\n" + stream({}, kFakeContent) + "\nendobj\nxref\n5 1\n" +
                QByteArray::number(at).rightJustified(10, '0') + " 00000 n \n";
     },
     false, "fora de uma revisão"},
    {"cross-reference section alone, pointing object 5 into a stream of the signed revision",
     [](auto&, auto& pdf) {
         // The search starts at object 7, so it finds "5 0 obj" text written inside that signed
         // stream rather than the real object 5.
         const qint64 hidden = pdf.indexOf("5 0 obj\n", pdf.indexOf("\n7 0 obj"));
         EXPECT_GT(hidden, 0);
         // Object 5 is written only so that the update gets a cross-reference entry for it.
         QByteArray out = appendUpdate(pdf, {{5, "null"}});
         // The update's own object 5 is dropped: its entry names the hidden one.
         const qint64 own = out.lastIndexOf("5 0 obj\nnull");
         const QByteArray entry = QByteArray::number(own).rightJustified(10, '0');
         // The update's entry, the last place those 10 digits occur, is changed to the offset
         // inside the signed stream. Object 5 is then read from bytes the signature covers.
         return out.replace(out.lastIndexOf(entry), 10,
                            QByteArray::number(hidden).rightJustified(10, '0'));
     },
     false, "objeto 5 0"},
    {"objects appended before an end of file that points back at the signed section",
     [](auto&, auto& pdf) {
         static const QRegularExpression last("startxref\\s+(\\d+)\\s+%%EOF\\s*$");
         // The offset of the signed revision's own cross-reference section, which the new end of
         // file repeats.
         const QByteArray signedXref = last.match(QString::fromLatin1(pdf)).captured(1).toLatin1();
         // The new object sits between the signed end of file and a second %%EOF. That second end
         // of file leads straight back to the signed section, so no section lists the object.
         return pdf + "5 0 obj\n" + stream({}, kFakeContent) + "\nendobj\nstartxref\n" +
                signedXref + "\n%%EOF\n";
     },
     false, "fora de uma revisão"},
    {"content stream replaced by an update whose /Size leaves it out",
     [](auto&, auto& pdf) {
         // The last "/Size " belongs to the update's trailer.
         QByteArray out = withContentChanged(pdf);
         const qint64 at = out.lastIndexOf("/Size ");
         // For example, "/Size 15" becomes "/Size 3". The update's entry for object 5 then lies
         // beyond the size its own trailer declares.
         return out.replace(at, out.indexOf(' ', at + 6) - at, "/Size 3");
     },
     false, "objeto 5 0"},
    {"second content stream freed by the update's section",
     [](auto&, auto& pdf) {
         QByteArray out = appendUpdate(pdf, {{6, "null"}});
         // The last in-use entry is the one for object 6, the only object in the update.
         const qint64 entry = out.lastIndexOf(" 00000 n \n");
         // Replacing the 10 characters " 00000 n \n" with " 00001 f \n" turns that entry into a
         // free entry with generation 1.
         return out.replace(entry, 10, " 00001 f \n");
     },
     false, "objeto 6 0"},
    {"content stream replaced by an update with a cross-reference stream",
     [](auto&, auto& pdf) {
         return appendStreamUpdate(pdf, {{5, stream({}, kFakeContent)}});
     },
     false, "objeto 5 0"},
    {"content stream replaced through the /XRefStm of an empty classic section",
     [](auto&, auto& pdf) {
         // The `true` argument sends the update through an empty classic section whose /XRefStm
         // names the stream, as the case name says.
         return appendStreamUpdate(pdf, {{5, stream({}, kFakeContent)}}, true);
     },
     false, "objeto 5 0"},
    {"/Prev of the update naming its own section",
     [](auto&, auto& pdf) { return withPrevOnItself(withContentChanged(pdf)); }, false, ""},
    {"/Prev of an update's cross-reference stream naming itself",
     [](auto&, auto& pdf) {
         // This is the same self-reference as the case above, written into a cross-reference
         // stream's dictionary.
         return withPrevOnItself(appendStreamUpdate(pdf, {{5, stream({}, kFakeContent)}}));
     },
     false, ""},
    {"hide-and-replace: page contents switched to the prepared stream",
     [](auto& f, auto& pdf) {
         QByteArray page = objectText(f, 4);
         // Only the first entry of the page's /Contents array changes, to stream 7, which was
         // prepared inside the signed revision.
         page.replace("/Contents [ 5 0 R", "/Contents [ 7 0 R");
         return appendUpdate(pdf, {{4, page}});
     },
     false, "página 1 foi alterada"},
    {"hide: second content stream emptied",
     [](auto&, auto& pdf) {
         // A single space keeps the stream valid while it draws nothing.
         return appendUpdate(pdf, {{6, stream({}, " ")}});
     },
     false, "objeto 6 0"},
    {"hide: covering annotation hidden by its flags",
     [](auto& f, auto& pdf) {
         // In PDF annotation flags, 4 is Print and 2 is Hidden, so the covering annotation stops
         // showing.
         return appendUpdate(pdf, {{13, objectText(f, 13).replace("/F 4", "/F 2")}});
     },
     false, "objeto 13 0"},
    {"hide: covering annotation removed from the page",
     [](auto& f, auto& pdf) {
         // Removing the reference drops annotation 13 from the page's /Annots while the object
         // itself stays in the file.
         return appendUpdate(pdf, {{4, objectText(f, 4).replace(" 13 0 R", "")}});
     },
     false, "anotação da página 1 foi removida"},
    {"replace: form field value and appearance",
     [](auto& f, auto& pdf) {
         // Both the field value and its appearance change; the appearance moves from stream 15 to
         // the new stream 95.
         return appendUpdate(
             pdf,
             {{10, objectText(f, 10).replace("(100,00)", "(999,00)").replace("15 0 R", "95 0 R")},
              {95, stream("/Type /XObject /Subtype /Form /BBox [ 0 0 200 20 ]",
                          "BT /Helv 12 Tf 2 5 Td (999,00) Tj ET")}});
     },
     false, "campo de formulário foi preenchido ou alterado"},
    {"replace: font swapped",
     [](auto&, auto& pdf) {
         return appendUpdate(pdf, {{3, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"}});
     },
     false, "objeto 3 0"},
    {"replace: form font swapped",
     [](auto& f, auto& pdf) {
         // The form's /Helv now names a new Courier font, while font object 3 itself stays as
         // signed.
         return appendUpdate(pdf, {{12, objectText(f, 12).replace("/Helv 3 0 R", "/Helv 96 0 R")},
                                   {96, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"}});
     },
     false, "recursos do formulário"},
    {"security store added that lists the content stream, content changed",
     [](auto& f, auto& pdf) {
         QByteArray root = objectText(f, 1);
         // Listing object 5 in the /DSS certificates must not make the change to object 5 in the
         // same update acceptable.
         root.replace("/Type /Catalog", "/DSS << /Certs [ 5 0 R ] >> /Type /Catalog");
         return appendUpdate(pdf, {{1, root}, {5, stream({}, kFakeContent)}});
     },
     false, "objeto 5 0"},
    {"information dictionary pointed at the font, font changed",
     [](auto&, auto& pdf) {
         // The extra argument gives the update's trailer an /Info pointing at the font being
         // changed.
         return appendUpdate(pdf, {{3, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"}},
                             "/Info 3 0 R");
     },
     false, "objeto 3 0"},
    {"visible signature field without signature",
     [](auto& f, auto& pdf) {
         // The widget has a signature field type and a visible cover appearance (object 92), but
         // no /V.
         return withField(f, pdf,
                          "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Falsa) /Rect [ 72 700 "
                          "472 760 ] /P 4 0 R /F 4 /AP " +
                              kVisibleAp + " >>",
                          {{92, kCover}});
     },
     false, "visível e sem assinatura"},
    {"new text field",
     [](auto& f, auto& pdf) {
         return withField(f, pdf,
                          "<< /Type /Annot /Subtype /Widget /FT /Tx /T (Novo) /V (999) /Rect [ "
                          "72 700 472 760 ] /P 4 0 R /F 4 /AP " +
                              kVisibleAp + " >>",
                          {{92, kCover}});
     },
     false, "não é de assinatura"},
    {"page tree node gains a rotation its pages inherit",
     [](auto& f, auto& pdf) {
         // Pages inherit /Rotate from the node, so the display of every page changes without any
         // page object being touched.
         return appendUpdate(pdf, {{2, replaced(objectText(f, 2), "/Count", "/Rotate 90 /Count")}});
     },
     false, "árvore de páginas foi alterada"},
    {"form asks readers to draw its fields again",
     [](auto& f, auto& pdf) {
         return appendUpdate(
             pdf, {{12, replaced(objectText(f, 12), "/Fields", "/NeedAppearances true /Fields")}});
     },
     false, "formulário do documento foi alterado"},
    {"form font written again as another font",
     [](auto& f, auto& pdf) { return formFontsMoved(f, pdf, "Courier", false); }, false,
     "recursos do formulário"},
    // Honest updates.
    {"page tree node gains a later signer's private key",
     [](auto& f, auto& pdf) {
         // These cases are expected to keep the signature valid. Their last strings name each
         // addition, as listed in the later-signers test below.
         return appendUpdate(pdf,
                             {{2, replaced(objectText(f, 2), "/Count", "/T8 (1.2.23.0) /Count")}});
     },
     true, "chave /T8 fora do padrão PDF na árvore de páginas"},
    {"catalog gains a private key that names a new object",
     [](auto& f, auto& pdf) {
         // The private key points to a new object, so the update also brings object 97.
         return appendUpdate(pdf, {{1, replaced(objectText(f, 1), "/Type /Catalog",
                                                "/ZvMarca 97 0 R /Type /Catalog")},
                                   {97, "<< /Versao (1.2.23.0) >>"}});
     },
     true, "chave /ZvMarca fora do padrão PDF no catálogo"},
    {"form gains a private key",
     [](auto& f, auto& pdf) {
         return appendUpdate(
             pdf, {{12, replaced(objectText(f, 12), "/Fields", "/T8 (1.2.23.0) /Fields")}});
     },
     true, "chave /T8 fora do padrão PDF no formulário"},
    {"form fonts written again in objects of their own, one font more",
     [](auto& f, auto& pdf) { return formFontsMoved(f, pdf, "Helvetica", true); }, true,
     "fontes nos recursos do formulário"},
    {"validation data added",
     [](auto& f, auto& pdf) {
         QByteArray root = objectText(f, 1);
         root.replace("/Type /Catalog", "/DSS 97 0 R /Type /Catalog");
         // Validation data adds a /DSS to the catalog, together with its own new objects 97 and
         // 98.
         return appendUpdate(pdf, {{1, root},
                                   {97, "<< /Certs [ 98 0 R ] /VRI << >> >>"},
                                   {98, stream({}, "certificado")}});
     },
     true, "dados de validação (DSS)"},
    {"XMP metadata rewritten",
     [](auto&, auto& pdf) {
         return appendUpdate(pdf, {{14, stream("/Type /Metadata /Subtype /XML",
                                               "<x:xmpmeta xmlns:x='adobe:ns:meta/'>novo"
                                               "</x:xmpmeta>")}});
     },
     true, "metadados XMP"},
    {"information dictionary rewritten",
     [](auto&, auto& pdf) {
         return appendUpdate(pdf, {{9, "<< /Title (Contrato) /Producer (Outro) >>"}},
                             "/Info 9 0 R");
     },
     true, "informações do documento"},
    {"invisible empty signature field added",
     [](auto& f, auto& pdf) {
         // A zero /Rect with no appearance leaves the new signature field with nothing to draw.
         return withField(f, pdf,
                          "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Depois) /Rect [ 0 0 0 "
                          "0 ] /P 4 0 R /F 4 >>");
     },
     true, "campo de assinatura vazio"},
    {"information dictionary rewritten by an update with a cross-reference stream",
     [](auto&, auto& pdf) {
         return appendStreamUpdate(pdf, {{9, "<< /Title (Contrato) /Producer (Outro) >>"}});
     },
     true, "informações do documento"},
    {"unreferenced object appended",
     [](auto&, auto& pdf) {
         // Object 99 is written but nothing in the document refers to it.
         return appendUpdate(pdf, {{99, stream({}, kFakeContent)}});
     },
     true, "objetos não referenciados"},
    {"comment after the last end of file",
     [](auto&, auto& pdf) { return pdf + "% anotado depois\n"; }, true,
     "dados depois do fim do arquivo"},
};

// The same case table runs against files from four signing tools.
TEST_F(VerifChangesTest, ApprovalSignatureAgainstAttacksAndHonestUpdates)
{
    // (@signpdf is left out: it rewrites the form with its own field alone.)
    for (const char* by : {"openssl", "pdfsig", "podofosign", "zolvane"}) {
        SCOPED_TRACE(by);
        const QString signedFile = signedBy(by, contract());
        // Only the own signer's files need its CA added to the test trust anchors.
        const TrustAnchors anchors = QByteArray(by) == "zolvane"
                                         ? testAnchors({ownSigner().token.caCertPath()})
                                         : testAnchors();
        // The untouched file is checked first, with index 0 as the only signature: valid, covering
        // the whole file, nothing added after it, and no certification permission.
        const Verdict intact = judge(signedFile, 0, anchors);
        ASSERT_TRUE(intact.valid) << intact.reason.toStdString();
        EXPECT_TRUE(intact.result.coversWholeFile);
        EXPECT_TRUE(intact.result.addedAfter.isEmpty());
        EXPECT_FALSE(intact.result.certificationP.has_value());
        // Each case rewrites the same signed file into case.pdf, so no case sees another's
        // changes.
        for (const auto& c : kApprovalAttacks)
            expectCase(c, signedFile, path("case.pdf"), anchors);
    }
}

// A document time-stamp added later on the contract signed by the test: field 91 (listed last
// in the form, so the signature stays the first one found) with `widget` entries, its value
// object 94.
QByteArray timeStamped(const QString& f, const QByteArray& pdf, const QString& out,
                       const QByteArray& widget, const QMap<int, QByteArray>& more = {})
{
    // Entries from `more` are set first, so the form, page and widget entries below take
    // precedence if any key repeats.
    SignedUpdate u;
    u.docTimeStamp = true;
    u.sigObj = 94;
    u.objects = more;
    // The new field is put last in /Fields so that the signature under test stays the first one
    // found.
    u.objects[12] = withLast(objectText(f, 12), "/Fields", "91 0 R");
    // On the page, the widget is added to /Annots by withFirst.
    u.objects[4] = withFirst(objectText(f, 4), "/Annots", "91 0 R");
    u.objects[91] = "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Carimbo) /V 94 0 R /P 4 0 R " +
                    widget + " >>";
    // The signed bytes are written to `out` and read back, so the caller gets what the signing
    // wrote.
    EXPECT_TRUE(signUpdate(pdf, out, u));
    return readAll(out);
}

// A document time-stamp vouches for a time, not for what its widget draws: one that paints
// on the page is an overlay nobody signed.
TEST_F(VerifChangesTest, DocumentTimeStampThatPaintsIsAnOverlay)
{
    // One output path is shared by every case; each case rewrites it before use.
    const QString out = path("carimbado.pdf");
    // The form XObject's content is only whitespace, so it paints nothing inside its box.
    const QByteArray blank = stream("/Type /XObject /Subtype /Form /BBox [ 0 0 400 60 ]", " \n");
    // The flags 132 are Locked (128) plus Print (4). A time-stamp is accepted when its widget
    // draws nothing: it has a zero rectangle, a Hidden flag or an empty appearance.
    const Case cases[] = {
        {"invisible time-stamp",
         [&](auto& f, auto& pdf) { return timeStamped(f, pdf, out, "/Rect [ 0 0 0 0 ] /F 132"); },
         true, "carimbo do tempo do documento"},
        {"time-stamp whose widget is hidden",
         [&](auto& f, auto& pdf) {
             return timeStamped(f, pdf, out, "/Rect [ 72 700 472 760 ] /F 2 /AP << /N 92 0 R >>",
                                {{92, kCover}});
         },
         true, "carimbo do tempo do documento"},
        {"time-stamp with an empty appearance",
         [&](auto& f, auto& pdf) {
             return timeStamped(f, pdf, out, "/Rect [ 72 700 472 760 ] /F 4 /AP << /N 92 0 R >>",
                                {{92, blank}});
         },
         true, "carimbo do tempo do documento"},
        {"time-stamp painting a new value over the page",
         [&](auto& f, auto& pdf) {
             return timeStamped(f, pdf, out, "/Rect [ 72 700 472 760 ] /F 4 /AP << /N 92 0 R >>",
                                {{92, kCover}});
         },
         false, "carimbo do tempo do documento que desenha sobre a página"},
    };
    for (const char* by : {"openssl", "pdfsig"}) {
        SCOPED_TRACE(by);
        const QString signedFile = signedBy(by, contract());
        for (const auto& c : cases) {
            expectCase(c, signedFile, path("case.pdf"));
            // Index 1 is the time-stamp itself. It stays valid in every case; only the earlier
            // signature's verdict depends on what the widget draws.
            const Verdict stamp = judge(path("case.pdf"), 1);
            EXPECT_TRUE(stamp.result.isDocumentTimestamp);
            EXPECT_TRUE(stamp.valid) << stamp.reason.toStdString();
        }
    }

    // The empty signature field (11) showed a box before signing; a time-stamp that fills it
    // keeps the box that was signed, or paints a new one.
    const QString plain = path("plain.pdf");
    // The unsigned contract is written out so that objectText can read object 11 from a file.
    writeAll(plain, contract());
    // Before signing, field 11 gets appearance 93, which strokes a rectangle. The box is then part
    // of what is signed.
    const QByteArray box = appendUpdate(
        contract(),
        {{11, replaced(objectText(plain, 11), "/FT /Sig", "/FT /Sig /AP << /N 93 0 R >>")},
         {93,
          stream("/Type /XObject /Subtype /Form /BBox [ 0 0 200 60 ]", "0 g 0 0 200 60 re S")}});
    const QString signedFile = signedBy("openssl", box);
    const auto filled = [&](const QByteArray& appearance) {
        // `appearance` is copied into the returned lambda, which runs only after `filled` has
        // returned.
        return [&, appearance](auto& f, auto& pdf) {
            SignedUpdate u;
            u.docTimeStamp = true;
            u.sigObj = 94;
            // The field keeps its place but its /N becomes `appearance`, and /V links it to the
            // time-stamp value object 94.
            u.objects[11] = replaced(objectText(f, 11), "/N 93 0 R", "/N " + appearance)
                                .replace("/FT /Sig", "/FT /Sig /V 94 0 R");
            // Object 92 is always written, but it is drawn only when `appearance` names it. With
            // "93 0 R" the signed box stays; with "92 0 R" the cover is painted.
            u.objects[92] = kCover;
            EXPECT_TRUE(signUpdate(pdf, out, u));
            return readAll(out);
        };
    };
    expectCase({"time-stamp filling a field whose box was signed", filled("93 0 R"), true,
                "carimbo do tempo do documento"},
               signedFile, path("case.pdf"));
    expectCase({"time-stamp filling a field with a new appearance", filled("92 0 R"), false,
                "carimbo do tempo do documento que desenha sobre a página"},
               signedFile, path("case.pdf"));
}

// What a later signer writes besides its signature: a private key in the page tree, fonts
// for its appearance in the form's resources; then validation data and a document
// time-stamp. Every signature stays valid, and each lists what came after it.
TEST_F(VerifChangesTest, LaterSignersMarksAndFontsKeepEarlierSignaturesValid)
{
    const QString first = signedBy("openssl", contract());
    SignedUpdate second;
    second.sigObj = 94;
    // The second signer's private page-tree key, one of the honest marks listed for signature 0.
    second.objects[2] = replaced(objectText(first, 2), "/Count", "/T8 (1.2.23.0) /Count");
    // Field 91 is appended after field 11, and the form resources gain /F2. The widget's
    // appearance needs that font.
    second.objects[12] = replaced(replaced(objectText(first, 12), "11 0 R ]", "11 0 R 91 0 R ]"),
                                  kFormFont, "/DR << /Font << /Helv 3 0 R /F2 98 0 R >> >>");
    second.objects[4] = withFirst(objectText(first, 4), "/Annots", "91 0 R");
    second.objects[91] = "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Segunda) /V 94 0 R /P 4 "
                         "0 R /Rect [ 300 100 500 160 ] /F 4 /AP << /N 92 0 R >> >>";
    // Appearance 92 uses /F2 from its own resources, which resolves to the same font object 98
    // that the form's resources list.
    second.objects[92] = stream("/Type /XObject /Subtype /Form /BBox [ 0 0 200 60 ] /Resources "
                                "<< /Font << /F2 98 0 R >> >>",
                                "BT /F2 10 Tf 4 30 Td (Assinado por Segunda) Tj ET");
    second.objects[98] = "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>";
    const QString twice = path("duas.pdf");
    ASSERT_TRUE(signUpdate(readAll(first), twice, second));

    // The catalog is read from the twice-signed file, so the /DSS update builds on the second
    // signature's revision.
    QByteArray root = objectText(twice, 1);
    root.replace("/Type /Catalog", "/DSS 97 0 R /Type /Catalog");
    const QByteArray withDss =
        appendUpdate(readAll(twice),
                     {{1, root}, {97, "<< /Certs [ 99 0 R ] >>"}, {99, stream({}, "certificado")}});
    SignedUpdate stamp;
    stamp.docTimeStamp = true;
    stamp.sigObj = 96;
    // withDss exists only in memory; writing it out lets objectText read objects 12 and 4 from it.
    writeAll(path("dss.pdf"), withDss);
    stamp.objects[12] = withLast(objectText(path("dss.pdf"), 12), "/Fields", "95 0 R");
    stamp.objects[4] = withFirst(objectText(path("dss.pdf"), 4), "/Annots", "95 0 R");
    // This is an invisible time-stamp (zero rectangle, Locked and Print flags) with value object
    // 96, filed last among the fields.
    stamp.objects[95] = "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Carimbo) /V 96 0 R /P 4 0 "
                        "R /Rect [ 0 0 0 0 ] /F 132 >>";
    const QString lta = path("lta.pdf");
    ASSERT_TRUE(signUpdate(withDss, lta, stamp));

    struct Expected
    {
        int index;
        QStringList added;
    };
    // Each signature lists what was added after its own revision. The first sees all four later
    // changes, the second only the DSS and the time-stamp, and the time-stamp nothing.
    const Expected expected[] = {
        {0,
         {"nova assinatura", "chave /T8 fora do padrão PDF na árvore de páginas",
          "fontes nos recursos do formulário", "dados de validação (DSS)",
          "carimbo do tempo do documento"}},
        {1, {"dados de validação (DSS)", "carimbo do tempo do documento"}},
        {2, {}},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.index);
        const Verdict v = judge(lta, e.index);
        // All three signatures must be found in the final file before each one is checked.
        ASSERT_EQ(v.count, 3);
        EXPECT_TRUE(v.valid) << v.reason.toStdString();
        EXPECT_EQ(v.result.isDocumentTimestamp, e.index == 2);
        // A signature covers the whole file exactly when nothing was added after it.
        EXPECT_EQ(v.result.coversWholeFile, e.added.isEmpty());
        for (const auto& a : e.added)
            EXPECT_TRUE(v.result.addedAfter.contains(a))
                << v.result.addedAfter.join('|').toStdString();
    }
}

// Form resources that a page shares: a font the form gains would reach what the page draws.
TEST_F(VerifChangesTest, FormResourcesSharedWithAPageMayNotGainEntries)
{
    // Before signing, the page and the form come to share one font dictionary (object 17).
    const QString plain = path("plain.pdf");
    writeAll(plain, contract());
    // Before signing, object 17 becomes one font dictionary named by both the page's /Font and the
    // form's /DR.
    const QByteArray shared = appendUpdate(
        contract(), {{17, "<< /F1 3 0 R /Helv 3 0 R >>"},
                     {4, replaced(objectText(plain, 4), "/Font << /F1 3 0 R >>", "/Font 17 0 R")},
                     {12, replaced(objectText(plain, 12), kFormFont, "/DR << /Font 17 0 R >>")}});
    const QString signedFile = signedBy("openssl", shared);
    ASSERT_TRUE(judge(signedFile).valid);
    const Case cases[] = {
        {"shared font dictionary gains a font",
         [](auto&, auto& pdf) {
             // Adding /F2 to object 17 changes the page's fonts as well, so it must fail.
             return appendUpdate(pdf,
                                 {{17, "<< /F1 3 0 R /Helv 3 0 R /F2 98 0 R >>"},
                                  {98, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"}});
         },
         false, "que o documento usa também fora do formulário"},
        {"form given a font dictionary of its own with one font more",
         [](auto& f, auto& pdf) {
             // Here only the form gets a new inline dictionary. Object 17, and with it the page,
             // stays as signed.
             return appendUpdate(pdf,
                                 {{12, replaced(objectText(f, 12), "/Font 17 0 R",
                                                "/Font << /F1 3 0 R /Helv 3 0 R /F2 98 0 R >>")},
                                  {98, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"}});
         },
         true, "fontes nos recursos do formulário"},
    };
    for (const auto& c : cases)
        expectCase(c, signedFile, path("case.pdf"));
}

// The set-up of the shadow attacks was signed; a later revision switches it on.
TEST_F(VerifChangesTest, PreparedShadowObjectsMayNotChange)
{
    const Case cases[] = {
        {"content stream typed /ObjStm and listed in the security store",
         [](auto&, auto& pdf) {
             return appendUpdate(pdf, {{5, stream({}, kFakeContent)}});
         },
         false, "objeto 5 0"},
        {"content stream that is also the catalog's metadata",
         [](auto&, auto& pdf) {
             return appendUpdate(pdf, {{6, stream("/Type /Metadata /Subtype /XML", kFakeContent)}});
         },
         false, "objeto 6 0"},
        {"font that is also the information dictionary",
         [](auto&, auto& pdf) {
             return appendUpdate(pdf, {{3, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier "
                                           "/Title (x) >>"}});
         },
         false, "objeto 3 0"},
        {"object the page drew but the file lacked",
         [](auto&, auto& pdf) {
             return appendUpdate(pdf, {{50, stream({}, kFakeContent)}});
         },
         false, "faltava na versão assinada"},
    };
    for (const char* by : {"openssl", "pdfsig"}) {
        SCOPED_TRACE(by);
        // The `true` argument builds the contract variant the case names describe: a stream typed
        // /ObjStm, shared metadata, a font doubling as the info dictionary, and a missing object
        // 50.
        const QString signedFile = signedBy(by, contract(true));
        ASSERT_TRUE(judge(signedFile).valid);
        for (const auto& c : cases)
            expectCase(c, signedFile, path("case.pdf"));
    }
    // Form filling may rewrite a widget's appearance, not an appearance the page draws too.
    const QString certified = signedBy("certify-2", contract(true));
    ASSERT_TRUE(judge(certified).valid);
    expectCase({"form filled over an appearance that is also a page resource",
                [](auto& f, auto& pdf) { return filledInPlace(f, pdf); }, false, "objeto 15 0"},
               certified, path("case.pdf"));
}

// Later revisions shaped to make a naive walk run forever: every one ends with a verdict.
TEST_F(VerifChangesTest, HostileLaterRevisionsEndWithAVerdict)
{
    const QString signedFile = signedBy("openssl", contract());
    const QByteArray pdf = readAll(signedFile);
    // Each hostile case reaches the form by putting its new field first in /Fields.
    const auto fieldsWith = [&](const QByteArray& first) {
        return withFirst(objectText(signedFile, 12), "/Fields", first);
    };
    QMap<int, QByteArray> dag{{12, fieldsWith("100 0 R")}};
    // Fields 100 to 299 each list field i+1 forty times as kids. A walk that does not remember
    // visited fields would face 40 to the power of 200 paths.
    for (int i = 100; i < 300; ++i) {
        QByteArray kids;
        for (int k = 0; k < 40; ++k)
            kids += QByteArray::number(i + 1) + " 0 R ";
        dag[i] = "<< /FT /Sig /T (f" + QByteArray::number(i) + ") /Kids [ " + kids + "] >>";
    }
    QByteArray manyAnnots;
    // The page's single reference to annotation 13 is replaced by 20,000 copies of it.
    for (int k = 0; k < 20000; ++k)
        manyAnnots += "13 0 R ";
    const struct
    {
        const char* what;
        QByteArray bytes;
        bool valid; // the same display, or not
    } cases[] = {
        {"new fields sharing their kids, 200 levels deep", appendUpdate(pdf, dag), false},
        {"new field that is its own kid",
         appendUpdate(pdf, {{12, fieldsWith("100 0 R")},
                            {100, "<< /FT /Sig /T (laco) /Kids [ 100 0 R 100 0 R ] >>"}}),
         true},
        {"page listing one annotation 20000 times",
         appendUpdate(pdf, {{4, objectText(signedFile, 4).replace("13 0 R", manyAnnots)}}), true},
        {"page tree pointing back at itself",
         appendUpdate(pdf, {{2, "<< /Type /Pages /Kids [ 4 0 R 2 0 R ] /Count 1 >>"}}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = path("hostil.pdf");
        writeAll(file, c.bytes);
        // Every case must produce a verdict that finds at least one signature, and its validity
        // must match the case.
        const Verdict v = judge(file);
        ASSERT_GE(v.count, 1);
        EXPECT_EQ(v.valid, c.valid) << v.reason.toStdString();
    }
}

} // namespace
