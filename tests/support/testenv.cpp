#include "testenv.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace testenv {

const std::string& Root() {
    static QTemporaryDir dir(QDir::tempPath() + "/quorvel-test-XXXXXX");
    static const std::string root = dir.path().toStdString();
    return root;
}

std::string BuildDir() {
    const char* b = std::getenv("QUORVEL_BUILD_DIR");
    return b ? b : "";
}

void WriteFile(const std::string& path, const std::string& bytes) {
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

} // namespace testenv
