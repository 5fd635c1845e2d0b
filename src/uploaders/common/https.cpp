#include "uploaders/common/https.h"

#include "base/error.h"
#include "uploaders/common/service_settings.h"

#include <curl/curl.h>

#include <algorithm>

namespace velkarn::uploader {
namespace {

constexpr long kConnectTimeoutSeconds = 30;
/// A transfer that moves nothing for this long has failed.
constexpr long kStallSeconds = 120;
constexpr long kBlockSize = 65536;
constexpr std::size_t kLargestAnswer = 0x100000;

/// One request under way. Its callbacks run inside libcurl, which no exception may cross.
class Transfer {
public:
    Transfer(const HttpsRequest& request, const AbortSignal& abort)
        : abort_(abort), file_(request.file), body_(request.body.utf8()), tail_(request.tail.utf8())
    {}

    curl_off_t size() const
    {
        return static_cast<curl_off_t>(body_.size() + (file_ ? file_->size() : 0) + tail_.size());
    }
    xstring answer() const { return xstring::ConvertToUtf16(AsChars(answer_)); }
    void rethrow() const
    {
        if (error_)
            std::rethrow_exception(error_);
    }

    static std::size_t OnRead(char* buffer, std::size_t, std::size_t size, void* self)
    {
        auto& transfer = *static_cast<Transfer*>(self);
        try {
            return transfer.read({reinterpret_cast<std::uint8_t*>(buffer), size});
        } catch (...) {
            transfer.error_ = std::current_exception();
            return CURL_READFUNC_ABORT;
        }
    }

    static std::size_t OnWrite(char* data, std::size_t, std::size_t size, void* self)
    {
        SecretBytes& answer = static_cast<Transfer*>(self)->answer_;
        if (answer.size() + size > kLargestAnswer)
            return 0;
        answer.insert(answer.end(), data, data + size);
        return size;
    }

    static int OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        return static_cast<Transfer*>(self)->abort_.raised();
    }

private:
    static std::size_t Drain(std::string_view& rest, MutableBytes buffer)
    {
        const std::size_t count = rest.copy(reinterpret_cast<char*>(buffer.data()), buffer.size());
        rest.remove_prefix(count);
        return count;
    }

    std::size_t read(MutableBytes buffer)
    {
        if (!body_rest_.empty())
            return Drain(body_rest_, buffer);
        const std::size_t count = file_ ? file_->read(buffer) : 0;
        return count != 0 ? count : Drain(tail_rest_, buffer);
    }

    const AbortSignal& abort_;
    UploadSource* file_;
    const NarrowText body_;
    const NarrowText tail_;
    std::string_view body_rest_ = body_;
    std::string_view tail_rest_ = tail_;
    SecretBytes answer_;
    std::exception_ptr error_;
};

using HeaderList = std::unique_ptr<curl_slist, void (*)(curl_slist*)>;

HeaderList MakeHeaderList(std::vector<xstring> headers)
{
    // A name without a value stops libcurl from adding that header itself.
    if (std::ranges::none_of(headers, [](const xstring& line) { return line.starts_with(u"Content-Type:"); }))
        headers.emplace_back(u"Content-Type:");
    headers.insert(headers.end(), {u"Expect:", u"Accept:"});

    HeaderList list(nullptr, curl_slist_free_all);
    for (const xstring& line : headers) {
        curl_slist* longer = curl_slist_append(list.get(), line.utf8().c_str());
        if (!longer)
            throw std::bad_alloc();
        if (!list)
            list.reset(longer);
    }
    return list;
}

void SetConnectionOptions(CURL* curl)
{
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kUploaderName);
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, long{CURL_HTTP_VERSION_1_1});
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    curl_easy_setopt(curl, CURLOPT_UPLOAD_BUFFERSIZE, kBlockSize);
    // This takes the place of the system's bundle only; its folder of certificates is still searched.
    if (const xstring extra = kExtraCaFile.value(); !extra.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, extra.native().c_str());
}

xstring FailureText(CURL* curl, CURLcode code, const HttpsRequest& request, curl_off_t size,
                    const FailureTexts& texts)
{
    if (code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_RESOLVE_PROXY ||
        code == CURLE_COULDNT_CONNECT || code == CURLE_URL_MALFORMAT)
        return texts.connect;
    if (code == CURLE_WRITE_ERROR || code == CURLE_PARTIAL_FILE)
        return u"ReadJSON: Failed to read JSON data.";
    long header_sent = 0;
    curl_off_t body_sent = 0;
    curl_easy_getinfo(curl, CURLINFO_REQUEST_SIZE, &header_sent);
    curl_easy_getinfo(curl, CURLINFO_SIZE_UPLOAD_T, &body_sent);
    if (header_sent == 0)
        return texts.send;
    if (body_sent < size)
        return request.file ? xstring(u"Write data failed.") : texts.send;
    return texts.receive;
}

} // namespace

FailureTexts FailureTexts::of(const xstring& operation, const xstring& host, const xstring& connect_end)
{
    return {operation + u": failed to connect to " + host + connect_end,
            operation + u": send request failed.", operation + u": receive response failed."};
}

FailureTexts FailureTexts::of_upload(const xstring& connect)
{
    return {connect, u"Send upload request failed.", u"Unable to get response."};
}

HttpsSession::HttpsSession(const AbortSignal& abort)
    : abort_(abort), handle_(curl_easy_init(), curl_easy_cleanup)
{
    if (!handle_)
        throw app_error(u"The HTTPS library could not be started.");
}

xstring HttpsSession::send(const HttpsRequest& request, const FailureTexts& texts)
{
    Transfer transfer(request, abort_);
    const HeaderList headers = MakeHeaderList(request.headers);
    char reason[CURL_ERROR_SIZE] = "";

    CURL* curl = handle_.get();
    SetConnectionOptions(curl);
    curl_easy_setopt(curl, CURLOPT_URL, (u"https://" + request.host + request.path).utf8().c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    if (std::string_view(request.method) != "GET") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, transfer.size());
    }
    // A body cannot be sent twice, so it never goes over a kept connection that the service may have dropped.
    curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, long{transfer.size() != 0});
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &Transfer::OnRead);
    curl_easy_setopt(curl, CURLOPT_READDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Transfer::OnWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, reason);

    const CURLcode code = curl_easy_perform(curl);
    const xstring failure = FailureText(curl, code, request, transfer.size(), texts);
    curl_easy_reset(curl);

    transfer.rethrow();
    if (code == CURLE_ABORTED_BY_CALLBACK)
        throw user_abort();
    if (code != CURLE_OK)
        throw app_error(u"%s\n%s", failure, *reason ? reason : curl_easy_strerror(code));
    return transfer.answer();
}

json_object HttpsSession::ReadJSON(const HttpsRequest& request, const FailureTexts& texts)
{
    xstring answer = send(request, texts);
    if (answer.trim().empty())
        throw app_error(u"ReadJSON: JSON data expected but nothing received.");
    return json_object(answer);
}

} // namespace velkarn::uploader
