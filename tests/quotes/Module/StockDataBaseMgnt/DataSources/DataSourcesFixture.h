#pragma once

#include "CoordinatorFixture.h"

#include "DataBase/ComAPI.h"

namespace datasources {

// The coordinator of a finished login as the process-wide one, so that data sources created by a
// test send through it to the loopback quote server.
class DataSourcesTest : public coordinator::CoordinatorTest {
protected:
    DataSourcesTest() { DataBase::setSharedDataBase(db); }
    ~DataSourcesTest() override { DataBase::setSharedDataBase(nullptr); }

    // A refusal (a reply of type 0, scripted with Fault::withType(0)) to a request of `type` sent
    // under `name` is heard there as that request's failure, as the coordinator reports it.
    void hearRefusalsAsFailures(const std::string &name, int32_t type) {
        base::NotificationCenter::shared().addObserver(
            observer, name, [name, type](const base::Notification &n) {
                if (!n.userInfo.has(DataBase::NetDataNotify) ||
                    n.userInfo.get(DataBase::NetDataNotify).intValue() > 0 ||
                    n.userInfo.get(DataBase::NetDataFailed).boolValue())
                    return;
                base::Dict info{{DataBase::NetDataNotify, type}, {DataBase::NetDataFailed, true}};
                info.set("ReqParams", n.userInfo.get("ReqParams"));
                base::NotificationCenter::shared().post(name, nullptr, std::move(info));
            });
    }
};

} // namespace datasources
