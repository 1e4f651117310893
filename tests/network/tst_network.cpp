// Requests, JSON answers, error objects and what the log says of them.
#include "DVDevice.h"
#include "DVNetwork.h"
#include "DVRows.h"
#include "NetworkDevice.h"

#include <QNetworkReply>

#include <sys/utsname.h>

using Answer = DVFaultServer::Answer;

namespace {

QJsonValue jsonFrom(const QByteArray &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text);
    if (document.isNull())
        return QJsonValue(QJsonValue::Undefined);
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

DVErrorOr failure(const char *description)
{
    return DVError{u"dorvane.API"_qs, 500, QString::fromLatin1(description)};
}

} // namespace

class tst_Network : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_device = std::make_unique<NetworkDevice>(); }
    void cleanup() { m_device.reset(); }

    void userAgentNamesDeviceAndSystem();
    void parameters_data();
    void parameters();
    void getRequests_data();
    void getRequests();
    void postRequests_data();
    void postRequests();
    void successStatuses();
    void errorsFromJson_data();
    void errorsFromJson();
    void jsonAnswers_data();
    void jsonAnswers();
    void serversThatAreNotThere();
    void getUrlAndPostPathOnTheWire();
    void postThatBecameAGetIsNotDelivered();
    void dumps_data();
    void dumps();
    void failedRequestIsRecorded();
    void secretsStayOutOfTheLog();
    void writesFiles();

private:
    std::unique_ptr<NetworkDevice> m_device;
};

void tst_Network::userAgentNamesDeviceAndSystem()
{
    utsname machine = {};
    uname(&machine);
    DVDevice::setOverride({.languages = {}, .locale = {}, .systemVersion = u"17.0"_qs});
    const QString name = DVNetwork::userAgent();
    DVDevice::setOverride({});
    QCOMPARE(name, u"DvniOSSDK/1.4.1 (%1/iOS17.0)"_qs.arg(QString::fromUtf8(machine.machine)));
}

void tst_Network::parameters_data()
{
    const DVRows<QVariantMap, QString> row("parameters", "text");
    row("none", {}, {});
    row("a blank and an ampersand", {{u"a"_qs, u"x y&z"_qs}}, u"a=x%20y%26z"_qs);
    row("two, in the order of the keys", {{u"b"_qs, u"2"_qs}, {u"a"_qs, u"1"_qs}}, u"a=1&b=2"_qs);
    row("every character of the escape set", {{u"a"_qs, u"!*'\"();:@&=+$,/?%#[] "_qs}},
        u"a=%21%2A%27%22%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D%20"_qs);
    row("what is never legal", {{u"a"_qs, u"<>{}|\\^`\n"_qs}}, u"a=%3C%3E%7B%7D%7C%5C%5E%60%0A"_qs);
    row("what needs no escape", {{u"a"_qs, u"Az09-._~"_qs}}, u"a=Az09-._~"_qs);
    row("beyond ASCII, as UTF-8", {{u"a"_qs, u"é\U0001F600"_qs}}, u"a=%C3%A9%F0%9F%98%80"_qs);
    row("an empty value", {{u"a"_qs, QString()}}, u"a="_qs);
    row("a number", {{u"a"_qs, 7}}, u"a=7"_qs);
    row("keys are not escaped", {{u"a[0]"_qs, u"1"_qs}}, u"a[0]=1"_qs);
}

void tst_Network::parameters()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QString, text);
    QCOMPARE(DVNetwork::makeParamsStringsWithDict(parameters), text);
    QCOMPARE(DVNetwork::makeParamsStringsWithDict(parameters).isNull(), text.isNull());
}

void tst_Network::getRequests_data()
{
    // query: as the server gets it; null: none
    const DVRows<QVariantMap, QString> row("parameters", "query");
    row("no parameters", {}, {});
    row("one", {{u"a"_qs, u"1"_qs}}, u"a=1"_qs);
    row("a raw ampersand and equals sign", {{u"a"_qs, u"x&b=y"_qs}}, u"a=x&b=y"_qs);
    row("a blank must be legal on the wire", {{u"a"_qs, u"x y"_qs}}, u"a=x%20y"_qs);
    row("a plus stays one", {{u"a"_qs, u"1+1"_qs}}, u"a=1+1"_qs);
    row("a line break cannot end the request line", {{u"a"_qs, u"1\r\nX: y"_qs}}, u"a=1%0D%0AX:%20y"_qs);
}

void tst_Network::getRequests()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QString, query);
    const DVHttpRequest request = DVNetwork::getRequestForServer(DVServerApi, u"/p"_qs, parameters);
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.request.url().adjusted(QUrl::RemoveQuery).toString(),
             QString(DVServerUrl::baseUrlForServer(DVServerApi) + u"/p"_qs));
    QCOMPARE(request.request.url().hasQuery(), !query.isNull());
    QCOMPARE(request.request.url().query(QUrl::FullyEncoded), query);
    QCOMPARE(request.request.rawHeader("User-Agent"), DVNetwork::userAgent().toUtf8());
    QCOMPARE(request.request.rawHeaderList().size(), 1);
}

void tst_Network::postRequests_data()
{
    const DVRows<bool, QVariantMap, QByteArray, QByteArray> row("form", "parameters", "type", "body");
    const QByteArray formType = "application/x-www-form-urlencoded";
    const QByteArray jsonType = "application/json;charset=UTF-8";
    const QVariantMap nested{{u"a"_qs, QVariantList{1, u"é"_qs, true}}};
    row("form", true, {{u"a"_qs, u"x y&z"_qs}}, formType, "a=x%20y%26z");
    row("form, empty", true, {}, formType, {});
    row("JSON", false, nested, jsonType, "{\"a\":[1,\"\xc3\xa9\",true]}");
    row("JSON, empty", false, {}, jsonType, {});
}

void tst_Network::postRequests()
{
    QFETCH(bool, form);
    QFETCH(QVariantMap, parameters);
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, body);
    const DVHttpRequest request = DVNetwork::postRequestForServer(DVServerSso, form, u"/p"_qs, parameters);
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.request.url().toString(),
             QString(DVServerUrl::baseUrlForServer(DVServerSso) + u"/p"_qs));
    QCOMPARE(request.request.rawHeader("Accept"), QByteArray("application/json;charset=UTF-8"));
    QCOMPARE(request.request.rawHeader("Content-Type"), type);
    QCOMPARE(request.request.rawHeader("User-Agent"), DVNetwork::userAgent().toUtf8());
    QCOMPARE(request.body, body);
}

void tst_Network::successStatuses()
{
    for (const int code : {200, 204, 304, 399})
        QVERIFY(DVNetwork::isSuccessStatusCode(code));
    for (const int code : {-200, 0, 199, 400, 500})
        QVERIFY(!DVNetwork::isSuccessStatusCode(code));
}

void tst_Network::errorsFromJson_data()
{
    const DVRows<QByteArray, QByteArray, QByteArray> row("json", "domain",
                                                         "description"); // none: no error
    row("a list of two errors", R"({"response":{"errors":[{},{}],"code":"X"}})", "dorvane.SDK.server",
        "2 errors");
    row("one error", R"({"response":{"errors":["a"]}})", "dorvane.SDK.server", "1 errors");
    row("an empty list", R"({"response":{"errors":[],"code":"VALIDATION_ERROR"}})", "dorvane.API",
        "VALIDATION_ERROR");
    row("no list", R"({"response":{"code":"GENERAL_ERROR"}})", "dorvane.API", "GENERAL_ERROR");
    row("errors that are no list", R"({"response":{"errors":"two","code":"X"}})", "dorvane.API", "X");
    row("a code that is a number", R"({"response":{"code":42}})", "dorvane.API", "42");
    row("a response without a code", R"({"response":{}})", "dorvane.API", "Server error");
    row("a response that is no object", R"({"response":7})", "dorvane.API", "Server error");
    row("an object without a response", R"({"error":"x"})", "dorvane.API", "Server error");
    row("an array", "[1]", {}, {});
    row("nothing", "", "dorvane.API", "Server error");
}

void tst_Network::errorsFromJson()
{
    QFETCH(QByteArray, json);
    QFETCH(QByteArray, domain);
    QFETCH(QByteArray, description);
    const DVErrorOr error = DVNetwork::errorFromJson(jsonFrom(json), 500);
    const DVError expected{QString::fromLatin1(domain), 500, QString::fromLatin1(description)};
    QCOMPARE(error, domain.isNull() ? DVErrorOr() : expected);
}

void tst_Network::jsonAnswers_data()
{
    const DVRows<int, QByteArray, QByteArray, bool> row("status", "body", "domain", "hasJson");
    const QByteArray good;
    row("an object", 200, R"({"a":1})", good, true);
    row("an array", 200, "[1]", good, true);
    row("an empty answer", 200, "", good, false);
    row("no JSON", 200, "<html>", "dorvane.SDK", false);
    row("cut off JSON", 200, R"({"a":)", "dorvane.SDK", false);
    row("JSON that is nested too deeply", 200, QByteArray(100000, '['), "dorvane.SDK", false);
    row("invalid UTF-8", 200, "{\"a\":\"\xff\xfe\"}", "dorvane.SDK", false);
    row("a failure with an array is none", 404, "[]", good, true);
    row("a failure with an empty answer", 503, "", "dorvane.API", false);
    row("a failure with a response", 500, R"({"response":{"code":"X"}})", "dorvane.API", true);
    row("a failure without JSON: the decoding error", 500, "<html>", "dorvane.SDK", false);
    row("a redirect to nowhere counts as success", 304, "", good, false);
}

void tst_Network::jsonAnswers()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, domain);
    QFETCH(bool, hasJson);
    m_device->answer(Answer::of(status, body));
    const DVOutcome<> answered;
    DVNetwork::getUrl(m_device->server.url(), answered.take());
    QCOMPARE(answered->calls, 0);
    QTRY_COMPLETED(answered);
    QCOMPARE(answered->domain(), QString::fromLatin1(domain));
    if (domain == "dorvane.API")
        QCOMPARE(answered->code(), status);
    QCOMPARE(answered->result, hasJson ? jsonFrom(body) : QJsonValue(QJsonValue::Undefined));
}

void tst_Network::serversThatAreNotThere()
{
    const QString url = m_device->server.url();
    m_device->server.stopListening();
    const DVOutcome<> refused;
    DVNetwork::getUrl(url, refused.take());
    QTRY_COMPLETED(refused);
    QCOMPARE(refused->domain(), u"dorvane.network"_qs);
    QCOMPARE(refused->code(), int(QNetworkReply::ConnectionRefusedError));
    QVERIFY(refused->result.isUndefined());
    const DVOutcome<> unknown;
    DVNetwork::postPath(u"/p"_qs, true, 9, {}, unknown.take());
    QTRY_COMPLETED(unknown);
    QCOMPARE(unknown->domain(), u"dorvane.network"_qs);
}

void tst_Network::getUrlAndPostPathOnTheWire()
{
    m_device->answer(Answer::of(200, "{}"));
    const DVOutcome<> got;
    DVNetwork::getUrl(m_device->server.url(u"/get?x=1"_qs), got.take());
    QTRY_COMPLETED(got);
    DVNetwork::postPath(u"/empty"_qs, true, DVServerDelivery, {}, {}); // nobody asks for the answer
    QVERIFY(m_device->server.waitForRequests(2));
    const auto requests = m_device->server.requests();
    QCOMPARE(requests.at(0).method + ' ' + requests.at(0).target, QByteArray("GET /get?x=1"));
    QCOMPARE(requests.at(0).header("Accept"), QByteArray("application/json"));
    QCOMPARE(requests.at(0).header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(requests.at(1).method + ' ' + requests.at(1).target, QByteArray("POST /empty"));
    QCOMPARE(requests.at(1).header("User-Agent"), DVNetwork::userAgent().toUtf8());
    QCOMPARE(requests.at(1).header("Content-Length"), QByteArray("0"));
}

void tst_Network::postThatBecameAGetIsNotDelivered()
{
    m_device->server.enqueue(Answer::of(302, {}, {{"Location", "/welcome"}}));
    m_device->answer(Answer::of(200, "{}"));
    const DVOutcome<> posted;
    DVNetwork::postPath(u"/track"_qs, true, DVServerDelivery, {{u"data"_qs, u"x"_qs}}, posted.take());
    QTRY_COMPLETED(posted);
    QCOMPARE(posted->error,
             (DVError{u"dorvane.API"_qs, 200, u"The request was redirected and not delivered"_qs}));
}

void tst_Network::dumps_data()
{
    // text: null: nothing is written
    const DVRows<bool, bool, bool, bool, QString> row("debug", "log", "post", "fails", "text");
    const QString getHead = u"\n-- Dorvane Network Request --\nGET https://a.test/p?x=1\n\n"
                            "{\"User-Agent\":\"me\"}\n\n\n----\n"_qs;
    row("debug: a GET", true, true, false, false, getHead + u"Response [200]\nJSON: {\"b\":1}\n----"_qs);
    row("debug: a GET that failed", true, false, false, true,
        getHead + u"Response [200]\nError: broken\nJSON: {\"b\":1}\n----"_qs);
    row("debug: a POST", true, true, true, false,
        u"\n-- Dorvane Network Request --\nPOST https://a.test/p?x=1\n\n"
        "{\"User-Agent\":\"me\"}\n\nthe body\n----\nResponse [200]\nJSON: "
        "{\"b\":1}\n----"_qs);
    row("log: success says nothing", false, true, false, false, {});
    row("log: a failure is one line", false, true, true, true,
        u"[JN] POST https://a.test/p?x=1 => 200 broken"_qs);
    row("off: nothing", false, false, false, true, {});
}

void tst_Network::dumps()
{
    QFETCH(bool, debug);
    QFETCH(bool, log);
    QFETCH(bool, post);
    QFETCH(bool, fails);
    QFETCH(QString, text);
    DVState::shared().debug = debug;
    DVState::shared().log = log;
    DVHttpRequest request;
    request.method = post ? "POST" : "GET";
    request.body = "the body";
    request.request.setUrl(QUrl(u"https://a.test/p?x=1"_qs));
    request.request.setRawHeader("User-Agent", "me");
    DVHttpResponse response;
    response.statusCode = 200;
    DVNetwork::debugRequest(request, response, fails ? failure("broken") : DVErrorOr(), jsonFrom("{\"b\":1}"),
                            {});
    QCOMPARE(DVWrittenLog::take(), text.isNull() ? QStringList() : QStringList(text));
}

void tst_Network::failedRequestIsRecorded()
{
    NetworkDevice::recordEvents();
    DVHttpRequest request;
    request.request.setUrl(QUrl(u"https://a.test/p"_qs));
    DVHttpResponse response;
    response.statusCode = 503;
    DVNetwork::debugRequest(request, response, failure("broken"), {}, {});
    const QJsonObject event = NetworkDevice::recordedEvents().first().toObject();
    QCOMPARE(event.value(u"event").toString(), u"Request failed"_qs);
    const QJsonObject properties = event.value(u"properties").toObject();
    QCOMPARE(properties.value(u"Error"), u"broken"_qs);
    QCOMPARE(properties.value(u"URL"), u"https://a.test/p"_qs);
    QCOMPARE(properties.value(u"Method"), u"GET"_qs);
    QCOMPARE(properties.value(u"Code"), 503);
}

void tst_Network::secretsStayOutOfTheLog()
{
    DVState::shared().debug = true;
    DVState::shared().log = true;
    DVHttpRequest request;
    request.method = "POST";
    request.request.setUrl(QUrl(u"https://u:SECRET@a.test/p?access_token=SECRET&code=SECRET&x=1#SECRET"_qs));
    request.request.setRawHeader("authorization", "Bearer SECRET");
    request.request.setRawHeader("Cookie", "id=SECRET");
    request.request.setRawHeader("X-API-Key", "SECRET");
    request.request.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
    request.body = "data=SECRETSECRET&refresh_token=SECRET&grant_type=refresh_token";
    const QJsonValue answer = jsonFrom(R"({"access_token":"SECRET","a":[{"refresh_token":"SECRET","b":1}]})");
    DVNetwork::debugRequest(request, {}, {}, answer, {});
    request.request.setRawHeader("Content-Type", "application/json;charset=UTF-8");
    request.body = R"({"userIdentifier":"me","userSecret":"SECRET"})";
    DVNetwork::debugRequest(request, {}, {}, answer, {});
    request.body = R"({"userSecret":"SECRET",)";
    DVNetwork::debugRequest(request, {}, {}, answer, {});
    DVState::shared().debug = false;
    DVNetwork::debugRequest(request, {}, failure("broken"), answer, {});

    const QStringList texts = DVWrittenLog::take();
    QCOMPARE(texts.size(), 4);
    for (const QString &text : texts)
        QVERIFY2(!text.contains(u"SECRET"), qPrintable(text));
    // What is no secret is still there.
    QVERIFY(texts.at(0).contains(u"data=<12 characters>"));
    QVERIFY(texts.at(0).contains(u"grant_type=refresh_token"));
    QVERIFY(texts.at(0).contains(u"\"b\":1"));
    QVERIFY(texts.at(1).contains(u"\"userIdentifier\":\"me\""));
    QVERIFY(texts.at(2).contains(u"<23 bytes>"));
}

void tst_Network::writesFiles()
{
    DVState::shared().debug = true;
    const QString path = m_device->path(u"a/b/file"_qs);
    QVERIFY(!DVNetwork::writeData("hello", path));
    QCOMPARE(DVWrittenLog::take(), QStringList(u"Writing 5 bytes to %1"_qs.arg(path)));
    QCOMPARE(NetworkDevice::read(path), QByteArray("hello"));

    // A file stands where a folder would have to be: fails for every user, root included.
    const DVErrorOr error = DVNetwork::writeData("x", path + u"/c"_qs);
    QVERIFY(error);
    QCOMPARE(error->domain, u"dorvane.file"_qs);
    QCOMPARE(DVWrittenLog::take(), QStringList());
}

QTEST_GUILESS_MAIN(tst_Network)
#include "tst_network.moc"
