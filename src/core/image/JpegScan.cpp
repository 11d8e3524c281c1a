#include "core/image/JpegScan.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <memory>

// libjpeg's message codes (jerror.h) for data that stops short of the frame.
#include <jerror.h>

namespace {

struct Errors
{
    jpeg_error_mgr base{};
    std::jmp_buf jump{};
    JpegScan verdict = JpegScan::Unreadable;
};

[[noreturn]] void leave(j_common_ptr info)
{
    auto* errors = reinterpret_cast<Errors*>(info->err);
    const int code = info->err->msg_code;
    if (errors->verdict == JpegScan::Unreadable &&
        (code == JERR_NO_BACKING_STORE || code == JERR_OUT_OF_MEMORY))
        errors->verdict = JpegScan::TooLarge;
    std::longjmp(errors->jump, 1);
}

void onMessage(j_common_ptr info, int level)
{
    // Level -1 is a warning about the data; the decoder would go on and fill the rest of the
    // frame with grey. Running out of data, or meeting a marker inside a scan, is the lie.
    if (level >= 0)
        return;
    const int code = info->err->msg_code;
    if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) {
        reinterpret_cast<Errors*>(info->err)->verdict = JpegScan::Damaged;
        leave(info);
    }
}

void silent(j_common_ptr) {}

// The decoder and its error state live on the heap, out of reach of what longjmp leaves
// undefined; jpeg_destroy_decompress frees everything the library allocated (the row too).
struct Decoder
{
    Errors errors;
    jpeg_decompress_struct info{};
    ~Decoder() { jpeg_destroy_decompress(&info); }
};

} // namespace

JpegScan scanJpeg(const QByteArray& data)
{
    if (data.isEmpty())
        return JpegScan::Unreadable;
    const auto decoder = std::make_unique<Decoder>();
    jpeg_decompress_struct& info = decoder->info;
    info.err = jpeg_std_error(&decoder->errors.base);
    decoder->errors.base.error_exit = leave;
    decoder->errors.base.emit_message = onMessage;
    decoder->errors.base.output_message = silent;
    if (setjmp(decoder->errors.jump) != 0)
        return decoder->errors.verdict;
    jpeg_create_decompress(&info);
    // A progressive frame is held whole while it is decoded: a lying size stops here.
    info.mem->max_memory_to_use = 512L * 1024 * 1024;
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    info.scale_num = 1;
    info.scale_denom = 8;
    info.dct_method = JDCT_IFAST;
    info.do_fancy_upsampling = FALSE;
    info.do_block_smoothing = FALSE;
    jpeg_start_decompress(&info);
    JSAMPARRAY row =
        (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                  info.output_width * JDIMENSION(info.output_components), 1);
    while (info.output_scanline < info.output_height)
        jpeg_read_scanlines(&info, row, 1);
    jpeg_finish_decompress(&info);
    return JpegScan::Complete;
}
