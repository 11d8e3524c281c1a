#include "GhostscriptRun.h"

#include <QRegularExpression>
#include <QStringList>
#include <ghostscript/iapi.h>
#include <ghostscript/ierrors.h>

namespace {

struct Collector
{
    QByteArray bytes;
};

int GSDLLCALL gsIn(void*, char*, int)
{
    return 0; // no standard input: end of file
}

int GSDLLCALL gsOut(void* handle, const char* str, int len)
{
    static_cast<Collector*>(handle)->bytes.append(str, len);
    return len;
}

// Owns one Ghostscript instance: gsapi_exit (when initialised or asked) then
// gsapi_delete_instance, on every path.
class GsInstance
{
public:
    GsInstance() { code_ = gsapi_new_instance(&instance_, nullptr); }
    ~GsInstance()
    {
        if (instance_) {
            gsapi_exit(instance_);
            gsapi_delete_instance(instance_);
        }
    }
    GsInstance(const GsInstance&) = delete;
    GsInstance& operator=(const GsInstance&) = delete;

    int creationCode() const { return code_; }
    void* get() const { return instance_; }
    int exit()
    {
        const int c = gsapi_exit(instance_);
        gsapi_delete_instance(instance_);
        instance_ = nullptr;
        return c;
    }

private:
    void* instance_ = nullptr;
    int code_ = 0;
};

} // namespace

bool GhostscriptResult::ok() const
{
    const auto fine = [](int c) { return c == 0 || c == gs_error_Quit; };
    return newInstanceCode >= 0 && encodingCode == 0 && fine(initCode) && fine(exitCode);
}

QString GhostscriptResult::firstErrorLine() const
{
    static const QRegularExpression leadingStars(QStringLiteral("^[*\\s]+"));
    for (const auto& raw : output.split(QLatin1Char('\n'))) {
        QString line = raw.trimmed();
        if (line.contains(QLatin1String("Error")) ||
            line.startsWith(QLatin1String("Unrecoverable")))
            return line.remove(leadingStars).trimmed();
    }
    return {};
}

GhostscriptResult runGhostscript(const std::vector<std::string>& args,
                                 const std::function<void()>& afterInstance)
{
    GhostscriptResult result;
    Collector collector;
    GsInstance instance;
    result.newInstanceCode = instance.creationCode();
    if (afterInstance)
        afterInstance();
    if (result.newInstanceCode < 0 || !instance.get())
        return result;

    gsapi_set_stdio_with_handle(instance.get(), gsIn, gsOut, gsOut, &collector);
    result.encodingCode = gsapi_set_arg_encoding(instance.get(), GS_ARG_ENCODING_UTF8);
    if (result.encodingCode == 0) {
        std::vector<char*> argv;
        argv.reserve(args.size() + 1);
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        result.initCode = gsapi_init_with_args(instance.get(), int(args.size()), argv.data());
    }
    result.exitCode = instance.exit();
    result.output = QString::fromUtf8(collector.bytes);
    return result;
}

std::string gsOutputFileArg(const QString& path)
{
    QString escaped = path;
    escaped.replace(QLatin1Char('%'), QLatin1String("%%"));
    return "-sOutputFile=" + escaped.toStdString();
}

std::string gsOutputFilePatternArg(const QString& folderPrefix, const QString& pattern)
{
    QString escaped = folderPrefix;
    escaped.replace(QLatin1Char('%'), QLatin1String("%%"));
    return "-sOutputFile=" + escaped.toStdString() + pattern.toStdString();
}

QString ghostscriptVersion()
{
    gsapi_revision_t rev{};
    if (gsapi_revision(&rev, sizeof(rev)) != 0)
        return {};
    const long r = rev.revision; // 10000 for 10.00.0
    return QStringLiteral("%1.%2.%3")
        .arg(r / 1000)
        .arg((r / 10) % 100, 2, 10, QLatin1Char('0'))
        .arg(r % 10);
}
