// The root component: the application state, the frame around it and the page on show.
import { ExportPage } from "./pages/ExportPage";
import { ImportLogPage } from "./pages/ImportLogPage";
import { NewProcessPage } from "./pages/NewProcessPage";
import { ResultsPage } from "./pages/ResultsPage";
import { SettingsPage } from "./pages/SettingsPage";
import { AppShell } from "./shell/AppShell";
import { HelpDialog } from "./shell/HelpDialog";
import { ClearDataConfirm, ClearLogsConfirm } from "./shell/Modal";
import { ReplaceFilesDialog } from "./shell/ReplaceFilesDialog";
import { Toast, UpdateBlocker } from "./shell/notices";
import { useAppState } from "./state/useAppState";

/** The one stateful component: holds the application state and renders the frame and the active page. */
export function AppRoot() {
  const app = useAppState();

  const page = (() => {
    switch (app.activePage) {
      case "new":
        return (
          <NewProcessPage
            coreBlocked={app.coreBlocked}
            inputPath={app.inputPath}
            processing={app.processing}
            processStages={app.processStages}
            processMessage={app.processMessage}
            processError={app.processError}
            onSelectInputFile={app.onSelectInputFile}
            onStartProcess={app.onStartProcess}
          />
        );
      case "results":
        return (
          <ResultsPage
            processResult={app.processResult}
            selectedRegions={app.selectedInRegionOrder}
            onRegionToggle={app.onRegionToggle}
            onSelectRegions={app.onSelectRegions}
            onClearCurrentData={app.onClearCurrentData}
            callingHours={app.callingHours}
            getLocalTimes={app.getLocalTimes}
          />
        );
      case "export":
        return (
          <ExportPage
            coreBlocked={app.coreBlocked}
            processResult={app.processResult}
            selectedRegions={app.selectedRegions}
            outputDir={app.outputDir}
            exporting={app.exporting}
            exportStages={app.exportStages}
            exportMessage={app.exportMessage}
            exportError={app.exportError}
            exportedFiles={app.exportedFiles}
            exportedFileRows={app.exportedFileRows}
            onRegionToggle={app.onRegionToggle}
            onSelectRegions={app.onSelectRegions}
            onSelectOutputDirectory={app.onSelectOutputDirectory}
            originalColumnsKept={app.originalColumnsKept}
            includeOriginalColumns={app.includeOriginalColumns}
            onIncludeOriginalColumnsChange={app.onIncludeOriginalColumnsChange}
            citiesByRegion={app.citiesByRegion}
            onCitiesByRegionChange={app.onCitiesByRegionChange}
            includeTimeZone={app.includeTimeZone}
            onIncludeTimeZoneChange={app.onIncludeTimeZoneChange}
            onExport={app.onExport}
            canOpenExportFolder={app.canOpenExportFolder}
            onOpenExportFolder={app.onOpenExportFolder}
          />
        );
      case "logs":
        return <ImportLogPage logs={app.logs} onClearLogs={app.onClearLogs} />;
      case "settings":
        return (
          <SettingsPage
            themeId={app.themeId}
            versionInfo={app.versionInfo}
            databaseDate={app.databaseDate}
            tableInfo={app.tableInfo}
            hasResults={app.processResult !== null}
            jobRunning={app.processing || app.exporting}
            canUpdateReferenceData={app.canUpdateReferenceData}
            canUseBundledReferenceData={app.canUseBundledReferenceData}
            callingHours={app.callingHours}
            onCallingHoursChange={app.onCallingHoursChange}
            onThemeChange={app.onThemeChange}
            onCheckVersion={app.onCheckVersion}
            onClearCurrentData={app.onClearCurrentData}
            onSelectReferenceReport={app.onSelectReferenceReport}
            onUpdateReferenceData={app.onUpdateReferenceData}
            onUseBundledReferenceData={app.onUseBundledReferenceData}
          />
        );
    }
  })();

  return (
    <AppShell
      activePage={app.activePage}
      onPageChange={app.onPageChange}
      versionInfo={app.versionInfo}
      databaseDate={app.databaseDate}
      onOpenHelp={app.onOpenHelp}
    >
      {app.coreBlocked && <UpdateBlocker />}
      {app.toast && <Toast toast={app.toast} />}
      {page}
      <HelpDialog
        open={app.helpOpen}
        databaseDate={app.databaseDate}
        tzdata={app.tableInfo?.tzdata}
        onClose={app.onCloseHelp}
      />
      <ClearDataConfirm
        open={app.clearDataConfirmOpen}
        onClose={app.onCancelClearData}
        onConfirm={app.onConfirmClearData}
      />
      <ReplaceFilesDialog existing={app.replaceAsk} onCancel={app.onCancelReplace} onContinue={app.onContinueReplace} />
      <ClearLogsConfirm
        open={app.clearLogsConfirmOpen}
        onClose={app.onCancelClearLogs}
        onConfirm={app.onConfirmClearLogs}
      />
    </AppShell>
  );
}
