// The controller's command members: the dispatch it owns and the server switch.
#include "Commands/CommandDispatch.h"
#include "Shell/AppController.h"
#include "Shell/CommandAppHost.h"

// Builds the command dispatch and the command-line tool that the other three members dereference,
// so createCommands must run first.
void AppController::createCommands()
{
    // The deleter is made here, where CommandDispatch is complete, so code that only
    // forward-declares it can still destroy the pointer.
    m_commands = {new CommandDispatch(std::make_unique<CommandAppHost>(*this)), [](CommandDispatch *d) { delete d; }};
    m_commandTool = std::make_unique<CommandTool>();
}

void AppController::updateCommandServer() { m_commands->updateCommandServer(); }

void AppController::stopCommandServer() { m_commands->stopServer(); }

void AppController::linkCommandToolAtLaunch()
{
    if (m_settings->allowsCommands())
        m_commandTool->linkWhenMissing();
    else
        m_commandTool->refresh();
}
