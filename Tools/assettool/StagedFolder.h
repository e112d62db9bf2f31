#pragma once
// assettool folder: all or nothing. The files of a data folder are written into a stage, a hidden folder
// beside the target, and moved into place only once every one of them is written; a run that fails or
// is interrupted (SIGINT, SIGTERM, SIGHUP) takes its stage away and leaves the target as it was.
//
// A new target is the stage renamed. An existing target keeps the files the description does not name
// (the game's runtime and assemblies, copied there before the run): only the named files are replaced,
// each by a rename, after every name has been checked to fit.

#include <string>
#include <vector>

// Creates every missing folder of the path's parent, adding those it made to `made` when given.
// Reports a failure.
bool CreateParentFolders(const std::string& path, std::vector<std::string>* made);

class StagedFolder
{
public:
    explicit StagedFolder(const std::string& target);
    // Takes away what is left of the stage and the parent folders it made, puts the signal actions back
    // and then raises a signal that arrived, so the run ends as the signal asks.
    ~StagedFolder();
    StagedFolder(const StagedFolder&) = delete;
    StagedFolder& operator=(const StagedFolder&) = delete;

    // Refuses a target that is not a folder, makes its missing parents and the stage. Reports a failure.
    bool Begin();
    // Where the folder's files are written until Commit.
    const std::string& GetStagePath() const { return m_Stage; }
    // A signal asked the run to stop; nothing more should be written.
    bool IsInterrupted() const;
    // Moves the written files (names relative to the folder) into the target. Reports a failure.
    bool Commit(const std::vector<std::string>& names);

private:
    bool CheckNamesFit(const std::vector<std::string>& names) const;
    bool MoveInto(const std::vector<std::string>& names);

    std::string m_Target;
    std::string m_Stage;                    // empty until Begin made it and after it became the target
    std::vector<std::string> m_MadeParents; // the target's parent folders Begin made, in that order
    bool m_TargetExisted = false;
    bool m_Committed = false;
    bool m_HandlersInstalled = false;
};
