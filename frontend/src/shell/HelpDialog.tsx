// The help dialog: quick start, the formats taken, the fields, export notes and common questions.
import { CircleHelp } from "lucide-react";
import { useLanguage } from "../i18n";
import { shownDataDate } from "../state/databaseDate";
import { Modal } from "./Modal";

export interface HelpDialogProps {
  open: boolean;
  /** Of the reference data in use; "" while not known yet. */
  databaseDate: string;
  /** The time zone data's release, "" where the backend names none. */
  tzdata?: string;
  onClose: () => void;
}

export function HelpDialog({ open, databaseDate, tzdata = "", onClose }: HelpDialogProps) {
  const { t, pick } = useLanguage();
  const date = shownDataDate(databaseDate);
  return (
    <Modal open={open} title={t("helpCenter")} onClose={onClose}>
      <div className="help-content">
        <section>
          <h3>
            <CircleHelp size={16} aria-hidden="true" />
            {t("quickStart")}
          </h3>
          <p>
            {pick(
              "导入 TXT 或 CSV 文件，选择号码列，然后开始识别。完成后到处理结果查看州/地区统计，再到导出中心勾选地区、选择 TXT 或 CSV 导出。",
              "Import a TXT/CSV file, choose the number column, then start recognition. After completion, review state/region statistics in Results and export selected regions from Export Center.",
            )}
          </p>
        </section>
        <section>
          <h3>{t("supportFormat")}</h3>
          <p>
            {pick(
              "TXT/CSV 已支持。TXT 建议一行一个号码；CSV 可自动扫描号码列，也可手动选择第一列或 phone/mobile/tel 列。XLSX 即将支持。",
              "TXT and CSV are supported. TXT should contain one number per line. CSV can auto-scan columns or use the first column / phone / mobile / tel columns. XLSX is reserved for a later release.",
            )}
          </p>
        </section>
        <section>
          <h3>{t("fieldHelp")}</h3>
          <p>
            {pick(
              "国家表示号码所属国家；州/地区表示号码段登记区域；城市是号码登记城市，不代表客户当前所在地；运营商是号码所属/登记运营商。",
              "Country means the number country. State/region means the registered number block region. City means the registered city for the number block, not the customer’s current location. Carrier means the registered carrier.",
            )}
          </p>
        </section>
        <section>
          <h3>{pick("导出说明", "Export Notes")}</h3>
          <p>
            {pick(
              "中文地区名称仅用于软件展示，导出文件不会一并导出中文名称。TXT 导出号码，CSV 导出稳定字段代码。",
              "Localized region names are only for display inside the app. Exported files use stable codes. TXT exports numbers; CSV exports stable fields.",
            )}
          </p>
        </section>
        <section>
          <h3>{t("faq")}</h3>
          <p>
            {pick(
              "号码未识别：号码段暂未命中本地接口数据库。无效号码：号码长度或区号格式不符合规则。导出目录未选择：请先选择输出目录。",
              "Unknown number: the number block was not matched in the local API database. Invalid number: length or area code format is invalid. No export folder: choose an output directory first.",
            )}
          </p>
        </section>
        <section className="help-number-data">
          <h3>{pick("号码数据", "Number Data")}</h3>
          <p>
            {pick(
              `号码段数据截至 ${date}。美国号码段来自 NANPA 的号码分配记录，加拿大号码段来自 CNAC 的号码状态报告，其余号码段的州和城市来自 libphonenumber 的离线地理数据（Apache 2.0 许可）。运营商是号码段最初分配给的公司，携号转网的号码可能已由其他运营商服务。`,
              `Number block data as of ${date}. US blocks come from NANPA's code assignment records, Canadian blocks from CNAC's CO code status report, and the state and city of the others from libphonenumber's offline geocoding data (Apache License 2.0). The carrier is the company the block was first assigned to; a ported number may now be served by another.`,
            )}
          </p>
          {tzdata ? (
            <p className="help-tzdata">
              {pick(
                `时区和当地时间按 IANA 时区数据库 ${tzdata} 版计算。`,
                `Time zones and local times follow the IANA time zone database, release ${tzdata}.`,
              )}
            </p>
          ) : null}
        </section>
        <section>
          <h3>{pick("地图数据", "Map Data")}</h3>
          <p>
            {pick(
              "美国各州、华盛顿特区及海外领地的轮廓来自美国人口普查局，经 us-atlas 整理（ISC 许可）；加拿大各省和地区的轮廓来自 MapSVG 的加拿大地图，经 @svg-maps/canada 整理（CC BY 4.0，https://creativecommons.org/licenses/by/4.0/），本程序已将其重新投影并简化。",
              "Outlines of the US states, DC and the territories: U.S. Census Bureau, as packaged in us-atlas (ISC licence). Outlines of the Canadian provinces and territories: MapSVG's map of Canada, as packaged in @svg-maps/canada (CC BY 4.0, https://creativecommons.org/licenses/by/4.0/), reprojected and simplified here.",
            )}
          </p>
        </section>
      </div>
    </Modal>
  );
}
