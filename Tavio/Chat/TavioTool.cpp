#include "Tavio/Chat/TavioTool.h"

using namespace Qt::StringLiterals;

TavioTool::TavioTool(TavioAction action, RunAction run)
    : m_action(std::move(action))
    , m_run(std::move(run))
{
}

Json TavioTool::parameters() const
{
    Json properties = Json::object();
    Json required = Json::array();
    for (const TavioAction::Param& param : m_action.params) {
        Json property = Json::object();
        property.insert(u"type"_s, u"string"_s);
        if (param.choices)
            property.insert(u"title"_s, m_action.name + u'_' + param.name);
        property.insert(u"description"_s, param.description);
        if (param.choices) {
            Json choices = Json::array();
            for (const QString& choice : *param.choices)
                choices.append(choice);
            property.insert(u"enum"_s, choices);
        }
        properties.insert(param.name, property);
        required.append(param.name);
    }
    Json schema = Json::object();
    schema.insert(u"type"_s, u"object"_s);
    schema.insert(u"properties"_s, properties);
    schema.insert(u"required"_s, required);
    return schema;
}

LocalTool TavioTool::definition() const
{
    return { m_action.name, m_action.description, parameters() };
}

QCoro::Task<QString> TavioTool::call(QJsonObject arguments) const
{
    QMap<QString, QString> strings;
    for (const TavioAction::Param& param : m_action.params) {
        const QJsonValue value = arguments.value(param.name);
        if (value.isString())
            strings.insert(param.name, value.toString());
    }
    QCoro::Task<QString> running = m_run(m_action.name, strings);
    const QString result = co_await running;
    co_return result;
}
