#!/usr/bin/env python3
"""Writes the SDK's thirteen language tables into resources/KQBundle.bundle.

Every text the SDK shows is written in the code in English and looked up, with
that English text as the key, in the table of the player's language
(LocalizedLanguage). This file is the one source of those tables: each entry
below holds an English text and its translations, and running the script
writes "<code>.plist" (an XML property list, English text -> translation) for
"en" (identity) and each of the twelve other languages.

Translations must fit where the SDK shows them: a test measures every alert
button and title and every box text in each language with the fonts the
renderer draws with (a button of a three-button alert row is 73 points wide,
bold 15 points), so prefer the short wording a phone would use ("Lanjut",
"Tiếp", "Zurück") over a long one.

To add a text: add an entry with all twelve translations, run

    python3 scripts/make_language_tables.py

and commit the regenerated plists. The script refuses to write when an entry
lacks a translation or when a translation breaks one of the rules that the
screens rely on (see RULES below).

Only the Python standard library is used.
"""

import pathlib
import plistlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
BUNDLE = ROOT / "resources" / "KQBundle.bundle"

# The table codes of the language choice, "en" first.
LANGUAGES = ["en", "zh", "zh-Hant", "th", "id", "vi", "ru", "de", "fr", "tr", "ar", "ko", "ja"]
# Keyword of each non-English language in the entries below.
KEYWORDS = {"zh": "zh", "hant": "zh-Hant", "th": "th", "id": "id", "vi": "vi", "ru": "ru",
            "de": "de", "fr": "fr", "tr": "tr", "ar": "ar", "ko": "ko", "ja": "ja"}

# The maker's web site as the branding lines name it (the key of the site
# name and the sentence that contains it).
SITE_NAME = "www.velmora.com"
SITE_SENTENCE = "Visit www.velmora.com for more games and rewards!"

ENTRIES = []


def e(english, **translations):
    """One text: the English key and its twelve translations."""
    missing = [k for k in KEYWORDS if k not in translations]
    unknown = [k for k in translations if k not in KEYWORDS]
    if missing or unknown:
        sys.exit(f"entry {english!r}: missing {missing}, unknown {unknown}")
    table = {"en": english}
    for keyword, value in translations.items():
        table[KEYWORDS[keyword]] = value
    ENTRIES.append(table)


# ---- alerts, boxes and reply messages shared by every screen ---------------
e("Message",
  zh="提示", hant="提示", th="ข้อความ", id="Pesan", vi="Thông báo", ru="Сообщение",
  de="Hinweis", fr="Message", tr="Mesaj", ar="رسالة", ko="메시지", ja="メッセージ")
e("OK",
  zh="确定", hant="確定", th="ตกลง", id="OK", vi="OK", ru="ОК",
  de="OK", fr="OK", tr="Tamam", ar="موافق", ko="확인", ja="OK")
e("Cancel",
  zh="取消", hant="取消", th="ยกเลิก", id="Batal", vi="Hủy", ru="Отмена",
  de="Zurück", fr="Annuler", tr="İptal", ar="إلغاء", ko="취소", ja="取消")
e("Tips",
  zh="温馨提示", hant="溫馨提示", th="แจ้งเตือน", id="Pemberitahuan", vi="Lưu ý", ru="Внимание",
  de="Hinweis", fr="Avis", tr="Bilgi", ar="تنبيه", ko="안내", ja="ご案内")
e("Please login again!",
  zh="请重新登录！", hant="請重新登入！", th="กรุณาเข้าสู่ระบบอีกครั้ง!",
  id="Silakan masuk lagi!", vi="Vui lòng đăng nhập lại!", ru="Пожалуйста, войдите снова!",
  de="Bitte melde dich erneut an!", fr="Veuillez vous reconnecter !",
  tr="Lütfen tekrar giriş yap!", ar="يرجى تسجيل الدخول مرة أخرى!", ko="다시 로그인해 주세요!",
  ja="もう一度ログインしてください！")
e("Loading...",
  zh="加载中...", hant="載入中...", th="กำลังโหลด...", id="Memuat...", vi="Đang tải...",
  ru="Загрузка...", de="Wird geladen...", fr="Chargement...", tr="Yükleniyor...",
  ar="جارٍ التحميل...", ko="로딩 중...", ja="読み込み中...")
e("Loading",
  zh="加载中", hant="載入中", th="กำลังโหลด", id="Memuat", vi="Đang tải", ru="Загрузка",
  de="Wird geladen", fr="Chargement", tr="Yükleniyor", ar="جارٍ التحميل", ko="로딩 중",
  ja="読み込み中")
e("password changed!",
  zh="密码已修改！", hant="密碼已變更！", th="เปลี่ยนรหัสผ่านแล้ว!", id="Kata sandi telah diubah!",
  vi="Đã đổi mật khẩu!", ru="Пароль изменён!", de="Passwort geändert!",
  fr="Mot de passe modifié !", tr="Şifre değiştirildi!", ar="تم تغيير كلمة المرور!",
  ko="비밀번호가 변경되었습니다!", ja="パスワードを変更しました！")
e(" You Will Not Be Able To Unbind After This.",
  zh="此操作完成后将无法解除绑定。", hant="此操作完成後將無法解除綁定。",
  th="หลังจากนี้คุณจะไม่สามารถยกเลิกการผูกบัญชีได้",
  id="Setelah ini, Anda tidak akan dapat melepas tautan akun.",
  vi="Sau bước này, bạn sẽ không thể hủy liên kết.",
  ru="После этого отвязать аккаунт будет невозможно.",
  de="Danach kannst du die Verknüpfung nicht mehr aufheben.",
  fr="Vous ne pourrez plus annuler la liaison après cette étape.",
  tr="Bundan sonra bağlantıyı kaldıramayacaksın.", ar="لن تتمكن من إلغاء الربط بعد ذلك.",
  ko="이후에는 연동을 해제할 수 없습니다.", ja="この操作の後は連携を解除できなくなります。")
e("Network data format error",
  zh="网络数据格式错误", hant="網路資料格式錯誤", th="รูปแบบข้อมูลเครือข่ายไม่ถูกต้อง",
  id="Format data jaringan salah", vi="Lỗi định dạng dữ liệu mạng",
  ru="Ошибка формата сетевых данных", de="Fehlerhaftes Format der Netzwerkdaten",
  fr="Erreur de format des données réseau", tr="Ağ verisi biçim hatası",
  ar="خطأ في تنسيق بيانات الشبكة", ko="네트워크 데이터 형식 오류", ja="ネットワークデータの形式エラー")
e("Network data parsing failed",
  zh="网络数据解析失败", hant="網路資料解析失敗", th="แยกวิเคราะห์ข้อมูลเครือข่ายไม่สำเร็จ",
  id="Gagal mengurai data jaringan", vi="Phân tích dữ liệu mạng thất bại",
  ru="Не удалось обработать сетевые данные", de="Netzwerkdaten konnten nicht gelesen werden",
  fr="Échec de l'analyse des données réseau", tr="Ağ verisi ayrıştırılamadı",
  ar="فشل تحليل بيانات الشبكة", ko="네트워크 데이터 분석 실패",
  ja="ネットワークデータの解析に失敗しました")
e("Network data is empty",
  zh="网络数据为空", hant="網路資料為空", th="ไม่มีข้อมูลจากเครือข่าย", id="Data jaringan kosong",
  vi="Dữ liệu mạng trống", ru="Сетевые данные отсутствуют", de="Keine Netzwerkdaten erhalten",
  fr="Aucune donnée réseau", tr="Ağ verisi boş", ar="بيانات الشبكة فارغة",
  ko="네트워크 데이터가 없습니다", ja="ネットワークデータが空です")
e("data error",
  zh="数据错误", hant="資料錯誤", th="ข้อมูลผิดพลาด", id="Kesalahan data", vi="Lỗi dữ liệu",
  ru="Ошибка данных", de="Datenfehler", fr="Erreur de données", tr="Veri hatası",
  ar="خطأ في البيانات", ko="데이터 오류", ja="データエラー")

# ---- purchases -------------------------------------------------------------
e("under order...",
  zh="订单处理中...", hant="訂單處理中...", th="กำลังดำเนินการคำสั่งซื้อ...",
  id="Pesanan sedang diproses...", vi="Đơn hàng đang được xử lý...", ru="Заказ обрабатывается...",
  de="Bestellung wird bearbeitet...", fr="Commande en cours...", tr="Sipariş işleniyor...",
  ar="جارٍ معالجة الطلب...", ko="주문 처리 중...", ja="注文処理中...")
e("under searching product",
  zh="正在查询商品", hant="正在查詢商品", th="กำลังค้นหาสินค้า", id="Sedang mencari produk",
  vi="Đang tìm sản phẩm", ru="Идёт поиск товара", de="Produkt wird gesucht",
  fr="Recherche du produit en cours", tr="Ürün aranıyor", ar="جارٍ البحث عن المنتج",
  ko="상품 조회 중", ja="商品を検索中")
e("Purchasing",
  zh="购买中", hant="購買中", th="กำลังซื้อ", id="Sedang membeli", vi="Đang mua",
  ru="Идёт покупка", de="Kauf läuft", fr="Achat en cours", tr="Satın alınıyor",
  ar="جارٍ الشراء", ko="구매 중", ja="購入処理中")
e("Verifying purchase",
  zh="正在验证购买", hant="正在驗證購買", th="กำลังตรวจสอบการซื้อ", id="Memverifikasi pembelian",
  vi="Đang xác minh giao dịch mua", ru="Проверка покупки", de="Kauf wird überprüft",
  fr="Vérification de l'achat", tr="Satın alma doğrulanıyor", ar="جارٍ التحقق من الشراء",
  ko="구매 확인 중", ja="購入を確認中")
e("purchase fail",
  zh="购买失败", hant="購買失敗", th="การซื้อไม่สำเร็จ", id="Pembelian gagal", vi="Mua thất bại",
  ru="Покупка не удалась", de="Kauf fehlgeschlagen", fr="Échec de l'achat",
  tr="Satın alma başarısız", ar="فشل الشراء", ko="구매 실패", ja="購入に失敗しました")
e("Restored，Verifying purchase",
  zh="已恢复，正在验证购买", hant="已恢復，正在驗證購買", th="กู้คืนแล้ว กำลังตรวจสอบการซื้อ",
  id="Dipulihkan, memverifikasi pembelian", vi="Đã khôi phục, đang xác minh giao dịch mua",
  ru="Восстановлено, проверка покупки", de="Wiederhergestellt, Kauf wird überprüft",
  fr="Restauré, vérification de l'achat", tr="Geri yüklendi, satın alma doğrulanıyor",
  ar="تمت الاستعادة، جارٍ التحقق من الشراء", ko="복원됨, 구매 확인 중",
  ja="復元しました。購入を確認中")
e("order failed",
  zh="下单失败", hant="下單失敗", th="สร้างคำสั่งซื้อไม่สำเร็จ", id="Pesanan gagal",
  vi="Tạo đơn hàng thất bại", ru="Не удалось создать заказ", de="Bestellung fehlgeschlagen",
  fr="Échec de la commande", tr="Sipariş başarısız", ar="فشل الطلب", ko="주문 실패",
  ja="注文に失敗しました")
e("No server oderId was found",
  zh="未获取到服务器订单号", hant="未取得伺服器訂單號", th="ไม่พบหมายเลขคำสั่งซื้อจากเซิร์ฟเวอร์",
  id="ID pesanan dari server tidak ditemukan", vi="Không tìm thấy mã đơn hàng từ máy chủ",
  ru="Номер заказа от сервера не найден", de="Keine Bestellnummer vom Server gefunden",
  fr="Aucun numéro de commande reçu du serveur", tr="Sunucu sipariş numarası bulunamadı",
  ar="لم يتم العثور على رقم الطلب من الخادم", ko="서버 주문 번호를 찾을 수 없습니다",
  ja="サーバーの注文番号が見つかりません")
e("NoProductFound",
  zh="未找到商品", hant="找不到商品", th="ไม่พบสินค้า", id="Produk tidak ditemukan",
  vi="Không tìm thấy sản phẩm", ru="Товар не найден", de="Produkt nicht gefunden",
  fr="Produit introuvable", tr="Ürün bulunamadı", ar="لم يتم العثور على المنتج",
  ko="상품을 찾을 수 없습니다", ja="商品が見つかりません")

# ---- form checks shared by the account screens -----------------------------
e("Please use the correct email format!",
  zh="请输入正确的邮箱格式！", hant="請輸入正確的電子郵件格式！",
  th="กรุณาใช้รูปแบบอีเมลที่ถูกต้อง!", id="Silakan gunakan format email yang benar!",
  vi="Vui lòng nhập đúng định dạng email!", ru="Введите адрес эл. почты в правильном формате!",
  de="Bitte gib eine gültige E-Mail-Adresse ein!", fr="Veuillez saisir une adresse e-mail valide !",
  tr="Lütfen geçerli bir e-posta biçimi kullan!", ar="يرجى استخدام تنسيق بريد إلكتروني صحيح!",
  ko="올바른 이메일 형식을 사용해 주세요!", ja="正しいメールアドレスの形式で入力してください！")
e("Psst... Your password must be at least 6 characters!",
  zh="嘘……密码至少需要 6 个字符！", hant="噓……密碼至少需要 6 個字元！",
  th="ชู่ว... รหัสผ่านต้องมีอย่างน้อย 6 ตัวอักษร!", id="Psst... Kata sandi harus minimal 6 karakter!",
  vi="Psst... Mật khẩu phải có ít nhất 6 ký tự!",
  ru="Пс-с... Пароль должен содержать не менее 6 символов!",
  de="Psst... Dein Passwort muss mindestens 6 Zeichen lang sein!",
  fr="Psst... Votre mot de passe doit contenir au moins 6 caractères !",
  tr="Psst... Şifren en az 6 karakter olmalı!",
  ar="تنبيه... يجب أن تتكون كلمة المرور من 6 أحرف على الأقل!",
  ko="잠깐만요... 비밀번호는 6자 이상이어야 해요!", ja="おっと…パスワードは6文字以上で入力してください！")
e("Alas! Your verification code is incorrect. Let's try again!",
  zh="哎呀！验证码不正确，请再试一次！", hant="哎呀！驗證碼不正確，請再試一次！",
  th="อ๊ะ! รหัสยืนยันไม่ถูกต้อง ลองอีกครั้งนะ!", id="Aduh! Kode verifikasi salah. Coba lagi, yuk!",
  vi="Ôi! Mã xác minh không đúng. Hãy thử lại nhé!",
  ru="Увы! Неверный код подтверждения. Попробуйте ещё раз!",
  de="Oh nein! Der Bestätigungscode ist falsch. Versuch es noch einmal!",
  fr="Hélas ! Le code de vérification est incorrect. Réessayez !",
  tr="Eyvah! Doğrulama kodu yanlış. Tekrar deneyelim!",
  ar="عذرًا! رمز التحقق غير صحيح. لنحاول مرة أخرى!",
  ko="이런! 인증 코드가 올바르지 않아요. 다시 시도해 주세요!",
  ja="残念！認証コードが正しくありません。もう一度お試しください！")
e("Enter email address...",
  zh="请输入邮箱地址...", hant="請輸入電子郵件地址...", th="กรอกที่อยู่อีเมล...",
  id="Masukkan alamat email...", vi="Nhập địa chỉ email...", ru="Введите адрес эл. почты...",
  de="E-Mail-Adresse eingeben...", fr="Saisissez votre adresse e-mail...",
  tr="E-posta adresini gir...", ar="أدخل عنوان البريد الإلكتروني...", ko="이메일 주소 입력...",
  ja="メールアドレスを入力...")
e("Enter password...",
  zh="请输入密码...", hant="請輸入密碼...", th="กรอกรหัสผ่าน...", id="Masukkan kata sandi...",
  vi="Nhập mật khẩu...", ru="Введите пароль...", de="Passwort eingeben...",
  fr="Saisissez le mot de passe...", tr="Şifreni gir...", ar="أدخل كلمة المرور...",
  ko="비밀번호 입력...", ja="パスワードを入力...")
e("Please enter password...",
  zh="请输入密码...", hant="請輸入密碼...", th="โปรดกรอกรหัสผ่าน...",
  id="Silakan masukkan kata sandi...", vi="Vui lòng nhập mật khẩu...", ru="Введите пароль...",
  de="Bitte Passwort eingeben...", fr="Veuillez saisir un mot de passe...",
  tr="Lütfen şifreni gir...", ar="يرجى إدخال كلمة المرور...", ko="비밀번호를 입력해 주세요...",
  ja="パスワードを入力してください...")
e("Verification Code...",
  zh="验证码...", hant="驗證碼...", th="รหัสยืนยัน...", id="Kode Verifikasi...",
  vi="Mã xác minh...", ru="Код подтверждения...", de="Bestätigungscode...",
  fr="Code de vérification...", tr="Doğrulama Kodu...", ar="رمز التحقق...", ko="인증 코드...",
  ja="認証コード...")
e("Submit",
  zh="提交", hant="提交", th="ส่ง", id="Kirim", vi="Gửi", ru="Отправить", de="Absenden",
  fr="Valider", tr="Gönder", ar="إرسال", ko="제출", ja="送信")
e("Next",
  zh="下一步", hant="下一步", th="ถัดไป", id="Lanjut", vi="Tiếp", ru="Далее",
  de="Weiter", fr="Suivant", tr="İleri", ar="التالي", ko="다음", ja="次へ")
e("Successfully!",
  zh="操作成功！", hant="操作成功！", th="สำเร็จ!", id="Berhasil!", vi="Thành công!",
  ru="Успешно!", de="Erfolgreich!", fr="Réussi !", tr="Başarılı!", ar="تم بنجاح!",
  ko="성공!", ja="完了しました！")
e("Send Code",
  zh="发送验证码", hant="傳送驗證碼", th="ส่งรหัส", id="Kirim Kode", vi="Gửi mã",
  ru="Отправить код", de="Code senden", fr="Envoyer le code", tr="Kodu Gönder",
  ar="إرسال الرمز", ko="코드 전송", ja="コードを送信")
e("Resend",
  zh="重新发送", hant="重新傳送", th="ส่งอีกครั้ง", id="Kirim Ulang", vi="Gửi lại",
  ru="Отправить снова", de="Erneut senden", fr="Renvoyer", tr="Tekrar Gönder",
  ar="إعادة الإرسال", ko="재전송", ja="再送信")

# ---- login screen ----------------------------------------------------------
e("Let’s login with your Velmora account",
  zh="使用您的Velmora 账号登录吧", hant="使用您的Velmora 帳號登入吧",
  th="เข้าสู่ระบบด้วยบัญชีVelmora ของคุณ", id="Ayo masuk dengan akun Velmora Anda",
  vi="Hãy đăng nhập bằng tài khoản Velmora của bạn", ru="Войдите в свой Velmora аккаунт",
  de="Melde dich mit deinem Velmora Konto an",
  fr="Utilisez votre compte Velmora pour vous connecter", tr="Haydi, Velmora hesabınla giriş yap",
  ar="سجّل الدخول باستخدام حسابك", ko="Velmora 계정으로 로그인하세요",
  ja="Velmora アカウントでログインしましょう")
e("Register here",
  zh="在此注册", hant="在此註冊", th="ลงทะเบียนที่นี่", id="Daftar di sini", vi="Đăng ký tại đây",
  ru="Зарегистрируйтесь здесь", de="Hier registrieren", fr="Inscrivez-vous ici",
  tr="Buradan kaydol", ar="سجّل هنا", ko="여기에서 가입", ja="こちらから登録")
e("Don't have Velmora Account? Register here",
  zh="还没有Velmora 账号？在此注册", hant="還沒有Velmora 帳號？在此註冊",
  th="ยังไม่มีบัญชีVelmora ใช่ไหม? ลงทะเบียนที่นี่", id="Belum punya akun? Daftar di sini",
  vi="Chưa có tài khoản? Đăng ký tại đây", ru="Нет Velmora аккаунта? Зарегистрируйтесь здесь",
  de="Noch kein Velmora Konto? Hier registrieren",
  fr="Pas encore de compte Velmora ? Inscrivez-vous ici",
  tr="Henüz Velmora hesabın yok mu? Buradan kaydol", ar="ليس لديك حساب؟ سجّل هنا",
  ko="Velmora 계정이 없으신가요? 여기에서 가입",
  ja="Velmora アカウントをお持ちでないですか？こちらから登録")
e("Forgot Password?",
  zh="忘记密码？", hant="忘記密碼？", th="ลืมรหัสผ่าน?", id="Lupa Kata Sandi?",
  vi="Quên mật khẩu?", ru="Забыли пароль?", de="Passwort vergessen?",
  fr="Mot de passe oublié ?", tr="Şifreni mi unuttun?", ar="هل نسيت كلمة المرور؟",
  ko="비밀번호를 잊으셨나요?", ja="パスワードをお忘れですか？")
e("Login",
  zh="登录", hant="登入", th="เข้าสู่ระบบ", id="Masuk", vi="Đăng nhập", ru="Войти",
  de="Anmelden", fr="Connexion", tr="Giriş Yap", ar="تسجيل الدخول", ko="로그인", ja="ログイン")
e("Continue with Guest Account",
  zh="以游客账号继续", hant="以訪客帳號繼續", th="ดำเนินการต่อด้วยบัญชีผู้เยี่ยมชม",
  id="Lanjutkan dengan Akun Tamu", vi="Tiếp tục với tài khoản khách", ru="Продолжить как гость",
  de="Mit Gastkonto fortfahren", fr="Continuer en tant qu'invité",
  tr="Misafir Hesabıyla Devam Et", ar="المتابعة بحساب ضيف", ko="게스트 계정으로 계속하기",
  ja="ゲストアカウントで続ける")
e("Hi, Welcome Back!",
  zh="嗨，欢迎回来！", hant="嗨，歡迎回來！", th="สวัสดี ยินดีต้อนรับกลับมา!",
  id="Selamat datang lagi!", vi="Mừng bạn trở lại!", ru="С возвращением!",
  de="Willkommen zurück!", fr="Ravi de vous revoir !",
  tr="Tekrar hoş geldin!", ar="مرحبًا، أهلًا بعودتك!",
  ko="다시 오신 것을 환영해요!", ja="おかえりなさい！")
e("Auto Login",
  zh="自动登录", hant="自動登入", th="เข้าสู่ระบบอัตโนมัติ", id="Masuk Otomatis",
  vi="Tự động đăng nhập", ru="Автовход", de="Automatische Anmeldung",
  fr="Connexion automatique", tr="Otomatik Giriş", ar="تسجيل الدخول التلقائي", ko="자동 로그인",
  ja="自動ログイン")
e("Switch Account",
  zh="切换账号", hant="切換帳號", th="สลับบัญชี", id="Ganti Akun", vi="Đổi tài khoản",
  ru="Сменить аккаунт", de="Konto wechseln", fr="Changer de compte", tr="Hesap Değiştir",
  ar="تبديل الحساب", ko="계정 전환", ja="アカウント切り替え")
e("guest",
  zh="游客", hant="訪客", th="ผู้เยี่ยมชม", id="tamu", vi="khách", ru="гость", de="Gast",
  fr="invité", tr="misafir", ar="ضيفًا", ko="게스트", ja="ゲスト")
e("You are playing as guest.",
  zh="您正在以游客身份游戏。", hant="您正在以訪客身分遊戲。", th="คุณกำลังเล่นในฐานะผู้เยี่ยมชม",
  id="Anda bermain sebagai tamu.", vi="Bạn đang chơi với tư cách khách.", ru="Вы играете как гость.",
  de="Du spielst als Gast.", fr="Vous jouez en tant qu'invité.",
  tr="Şu anda misafir olarak oynuyorsun.", ar="أنت تلعب بصفتك ضيفًا.", ko="게스트로 플레이 중입니다.",
  ja="ゲストとしてプレイ中です。")
e("username",
  zh="用户名", hant="使用者名稱", th="ชื่อผู้ใช้", id="nama pengguna", vi="tên người dùng",
  ru="имя пользователя", de="Benutzername", fr="nom d'utilisateur", tr="kullanıcı adı",
  ar="اسم المستخدم", ko="사용자 이름", ja="ユーザー名")
e("You are playing as username",
  zh="您正在以用户名的身份游戏", hant="您正在以使用者名稱的身分遊戲",
  th="คุณกำลังเล่นในฐานะ ชื่อผู้ใช้", id="Anda bermain sebagai nama pengguna",
  vi="Bạn đang chơi với tư cách tên người dùng", ru="Вы играете как имя пользователя",
  de="Du spielst als Benutzername", fr="Vous jouez en tant que nom d'utilisateur",
  tr="Şu anda kullanıcı adı olarak oynuyorsun", ar="أنت تلعب باسم اسم المستخدم",
  ko="플레이 중인 계정: 사용자 이름", ja="ユーザー名 としてプレイ中です")
e("Login success !",
  zh="登录成功！", hant="登入成功！", th="เข้าสู่ระบบสำเร็จ!", id="Berhasil masuk!",
  vi="Đăng nhập thành công!", ru="Вход выполнен!", de="Anmeldung erfolgreich!",
  fr="Connexion réussie !", tr="Giriş başarılı!", ar="تم تسجيل الدخول بنجاح!", ko="로그인 성공!",
  ja="ログインしました！")
e("Oops, this email or password is incorrect! Let's try another one!",
  zh="哎呀，邮箱或密码不正确！换一个试试吧！", hant="哎呀，電子郵件或密碼不正確！換一個試試吧！",
  th="อุ๊ปส์ อีเมลหรือรหัสผ่านไม่ถูกต้อง! ลองใหม่อีกครั้งนะ!",
  id="Ups, email atau kata sandi salah! Coba yang lain, yuk!",
  vi="Rất tiếc, email hoặc mật khẩu không đúng! Hãy thử lại nhé!",
  ru="Упс, неверный адрес эл. почты или пароль! Попробуйте ещё раз!",
  de="Hoppla, E-Mail oder Passwort ist falsch! Versuch es mit anderen Daten!",
  fr="Oups, cet e-mail ou ce mot de passe est incorrect ! Essayez-en un autre !",
  tr="Hay aksi, e-posta veya şifre yanlış! Başka bir tane deneyelim!",
  ar="عذرًا، البريد الإلكتروني أو كلمة المرور غير صحيحة! لنجرّب مرة أخرى!",
  ko="이런, 이메일 또는 비밀번호가 올바르지 않아요! 다시 시도해 주세요!",
  ja="おっと、メールアドレスまたはパスワードが正しくありません！別のものをお試しください！")

# ---- consent and agreement screens -----------------------------------------
e("Agree",
  zh="同意", hant="同意", th="ยอมรับ", id="Setuju", vi="Đồng ý", ru="Принять", de="Zustimmen",
  fr="Accepter", tr="Kabul Et", ar="أوافق", ko="동의", ja="同意する")
e("\"Terms of Service\"",
  zh="《服务条款》", hant="《服務條款》", th="“ข้อกำหนดการให้บริการ”", id="\"Ketentuan Layanan\"",
  vi="\"Điều khoản dịch vụ\"", ru="«Условия обслуживания»", de="„Nutzungsbedingungen“",
  fr="« Conditions d'utilisation »", tr="“Hizmet Şartları”", ar="«شروط الخدمة»",
  ko="“서비스 이용약관”", ja="「利用規約」")
e("\"Privacy Policy\"",
  zh="《隐私政策》", hant="《隱私權政策》", th="“นโยบายความเป็นส่วนตัว”", id="\"Kebijakan Privasi\"",
  vi="\"Chính sách quyền riêng tư\"", ru="«Политика конфиденциальности»",
  de="„Datenschutzrichtlinie“", fr="« Politique de confidentialité »",
  tr="“Gizlilik Politikası”", ar="«سياسة الخصوصية»", ko="“개인정보 처리방침”",
  ja="「プライバシーポリシー」")
e("Please make sure you have read our \"Terms of Service\" and \"Privacy Policy\" carefully, "
  "and press \"Agree\" to continue.",
  zh="请确保您已仔细阅读我们的《服务条款》和《隐私政策》，并点击“同意”以继续。",
  hant="請確認您已仔細閱讀我們的《服務條款》與《隱私權政策》，並點擊「同意」以繼續。",
  th="โปรดตรวจสอบให้แน่ใจว่าคุณได้อ่าน “ข้อกำหนดการให้บริการ” และ “นโยบายความเป็นส่วนตัว” "
     "ของเราอย่างละเอียดแล้ว จากนั้นกด “ยอมรับ” เพื่อดำเนินการต่อ",
  id="Pastikan Anda telah membaca \"Ketentuan Layanan\" dan \"Kebijakan Privasi\" kami dengan "
     "saksama, lalu tekan \"Setuju\" untuk melanjutkan.",
  vi="Vui lòng đảm bảo bạn đã đọc kỹ \"Điều khoản dịch vụ\" và \"Chính sách quyền riêng tư\" "
     "của chúng tôi, sau đó nhấn \"Đồng ý\" để tiếp tục.",
  ru="Пожалуйста, убедитесь, что вы внимательно прочитали документы «Условия обслуживания» и "
     "«Политика конфиденциальности», и нажмите «Принять», чтобы продолжить.",
  de="Bitte lies unsere „Nutzungsbedingungen“ und „Datenschutzrichtlinie“ sorgfältig durch und "
     "tippe auf „Zustimmen“, um fortzufahren.",
  fr="Veuillez lire attentivement nos « Conditions d'utilisation » et notre « Politique de "
     "confidentialité », puis appuyez sur « Accepter » pour continuer.",
  tr="Lütfen “Hizmet Şartları” ve “Gizlilik Politikası” belgelerimizi dikkatlice okuduğundan "
     "emin ol ve devam etmek için “Kabul Et”e dokun.",
  ar="يرجى التأكد من قراءة «شروط الخدمة» و«سياسة الخصوصية» بعناية، ثم اضغط على «أوافق» للمتابعة.",
  ko="“서비스 이용약관” 및 “개인정보 처리방침”을 꼼꼼히 읽으셨는지 확인하신 후, 계속하려면 "
     "“동의”를 눌러 주세요.",
  ja="「利用規約」と「プライバシーポリシー」をよくお読みのうえ、「同意する」をタップして続行してください。")
e("Terms of Service",
  zh="服务条款", hant="服務條款", th="ข้อกำหนดการให้บริการ", id="Ketentuan Layanan",
  vi="Điều khoản dịch vụ", ru="Условия обслуживания", de="Nutzungsbedingungen",
  fr="Conditions d'utilisation", tr="Hizmet Şartları", ar="شروط الخدمة", ko="서비스 이용약관",
  ja="利用規約")
e("Privacy Policy",
  zh="隐私政策", hant="隱私權政策", th="นโยบายความเป็นส่วนตัว", id="Kebijakan Privasi",
  vi="Chính sách quyền riêng tư", ru="Конфиденциальность", de="Datenschutzrichtlinie",
  fr="Politique de confidentialité", tr="Gizlilik Politikası", ar="سياسة الخصوصية",
  ko="개인정보 처리방침", ja="プライバシーポリシー")

# ---- guest-binding tip and registered-e-mail tip ---------------------------
e("Bind Account & Get Rewards",
  zh="绑定账号领奖励", hant="綁定帳號領獎勵", th="ผูกบัญชีรับรางวัล",
  id="Tautkan Akun & Dapatkan Hadiah", vi="Liên kết tài khoản & nhận thưởng",
  ru="Привязка аккаунта и награды", de="Konto verknüpfen & Prämien holen",
  fr="Liez le compte, gagnez des prix", tr="Hesabını Bağla & Ödül Kazan",
  ar="اربط حسابك واحصل على المكافآت", ko="계정 연동하고 보상 받기", ja="アカウント連携で報酬ゲット")
e("One Account For All Games",
  zh="一个账号畅玩所有游戏", hant="一個帳號暢玩所有遊戲", th="บัญชีเดียวเล่นได้ทุกเกม",
  id="Satu Akun untuk Semua Game", vi="Một tài khoản cho mọi trò chơi",
  ru="Один аккаунт для всех игр", de="Ein Konto für alle Spiele",
  fr="Un compte pour tous les jeux", tr="Tüm Oyunlar İçin Tek Hesap",
  ar="حساب واحد لجميع الألعاب", ko="하나의 계정으로 모든 게임을",
  ja="1つのアカウントですべてのゲームを")
e("Save Your Game Progress",
  zh="保存游戏进度", hant="保存遊戲進度", th="บันทึกความคืบหน้าในเกม", id="Simpan Progres Game Anda",
  vi="Lưu tiến trình trò chơi", ru="Сохраните игровой прогресс", de="Spielfortschritt speichern",
  fr="Sauvegardez votre progression", tr="Oyun İlerlemeni Kaydet", ar="احفظ تقدّمك في اللعبة",
  ko="게임 진행 상황 저장", ja="ゲームの進行状況を保存")
e("Access on Any Device",
  zh="任意设备随时登录", hant="任何裝置隨時登入", th="เข้าเล่นได้จากทุกอุปกรณ์",
  id="Akses dari Perangkat Apa Pun", vi="Truy cập trên mọi thiết bị",
  ru="Доступ с любого устройства", de="Zugriff auf jedem Gerät",
  fr="Accès sur tous vos appareils", tr="Her Cihazdan Erişim", ar="الوصول من أي جهاز",
  ko="어떤 기기에서도 이용 가능", ja="どのデバイスからでもアクセス")
e("Thank you for your purchase",
  zh="感谢您的购买", hant="感謝您的購買", th="ขอบคุณสำหรับการสั่งซื้อ",
  id="Terima kasih telah membeli", vi="Cảm ơn bạn đã mua hàng", ru="Спасибо за покупку",
  de="Danke für deinen Kauf", fr="Merci pour votre achat", tr="Satın aldığın için teşekkürler",
  ar="شكرًا لك على الشراء", ko="구매해 주셔서 감사합니다", ja="ご購入ありがとうございます")
e("Oh, wait! You're using Guest Account? Let's bind it to Velmora to secure your item "
  "purchases!",
  zh="等一下！您正在使用游客账号？快将它绑定到Velmora，保护您购买的道具吧！",
  hant="等一下！您正在使用訪客帳號？快將它綁定到Velmora，保護您購買的道具吧！",
  th="เดี๋ยวก่อน! คุณกำลังใช้บัญชีผู้เยี่ยมชมอยู่ใช่ไหม? ผูกบัญชีกับ Velmora "
     "เพื่อปกป้องไอเทมที่คุณซื้อกันเถอะ!",
  id="Eh, tunggu! Anda memakai Akun Tamu? Tautkan ke Velmora untuk mengamankan pembelian item "
     "Anda!",
  vi="Khoan đã! Bạn đang dùng tài khoản khách? Hãy liên kết với Velmora để bảo vệ các vật phẩm "
     "đã mua!",
  ru="Постойте! Вы используете гостевой аккаунт? Привяжите его к Velmora, чтобы защитить свои "
     "покупки!",
  de="Moment mal! Du nutzt ein Gastkonto? Verknüpfe es mit Velmora, um deine Käufe zu sichern!",
  fr="Attendez ! Vous utilisez un compte invité ? Liez-le à Velmora pour sécuriser vos achats !",
  tr="Bir dakika! Misafir hesap mı kullanıyorsun? Satın aldığın eşyaları güvence altına almak "
     "için onu Velmora'ya bağla!",
  ar="مهلًا! هل تستخدم حساب ضيف؟ اربطه بـ Velmora لحماية مشترياتك!",
  ko="잠깐만요! 게스트 계정을 사용 중이신가요? Velmora에 연동해서 구매한 아이템을 안전하게 지키세요!",
  ja="ちょっと待って！ゲストアカウントをご利用中ですか？Velmoraと連携して、購入したアイテムを守りましょう！")
e("Guest Account",
  zh="游客账号", hant="訪客帳號", th="บัญชีผู้เยี่ยมชม", id="Akun Tamu", vi="tài khoản khách",
  ru="гостевой аккаунт", de="Gastkonto", fr="compte invité", tr="Misafir hesap", ar="حساب ضيف",
  ko="게스트 계정", ja="ゲストアカウント")
e("secure",
  zh="保护", hant="保護", th="ปกป้อง", id="mengamankan", vi="bảo vệ", ru="защитить",
  de="sichern", fr="sécuriser", tr="güvence altına almak", ar="لحماية", ko="안전하게",
  ja="守りましょう")
e("purchases",
  zh="购买", hant="購買", th="ไอเทมที่คุณซื้อ", id="pembelian", vi="vật phẩm đã mua",
  ru="покупки", de="Käufe", fr="achats", tr="Satın aldığın eşyaları", ar="مشترياتك",
  ko="구매한 아이템", ja="購入したアイテム")
e("Notification",
  zh="通知", hant="通知", th="การแจ้งเตือน", id="Pemberitahuan", vi="Thông báo", ru="Уведомление",
  de="Benachrichtigung", fr="Notification", tr="Bildirim", ar="إشعار", ko="알림", ja="お知らせ")
e("GUEST",
  zh="游客", hant="訪客", th="ผู้เยี่ยมชม", id="TAMU", vi="KHÁCH", ru="ГОСТЬ", de="GAST",
  fr="INVITÉ", tr="MİSAFİR", ar="ضيفًا", ko="게스트", ja="ゲスト")
e("⚠️ You are playing as GUEST. Let’s bind your account!",
  zh="⚠️ 您正在以游客身份游戏。快来绑定您的账号吧！",
  hant="⚠️ 您正在以訪客身分遊戲。快來綁定您的帳號吧！",
  th="⚠️ คุณกำลังเล่นในฐานะผู้เยี่ยมชม มาผูกบัญชีของคุณกันเถอะ!",
  id="⚠️ Anda bermain sebagai TAMU. Ayo tautkan akun Anda!",
  vi="⚠️ Bạn đang chơi với tư cách KHÁCH. Hãy liên kết tài khoản ngay!",
  ru="⚠️ Вы играете как ГОСТЬ. Привяжите свой аккаунт!",
  de="⚠️ Du spielst als GAST. Verknüpfe jetzt dein Konto!",
  fr="⚠️ Vous jouez en tant qu'INVITÉ. Liez votre compte !",
  tr="⚠️ MİSAFİR olarak oynuyorsun. Hadi hesabını bağla!",
  ar="⚠️ أنت تلعب بصفتك ضيفًا. لنربط حسابك!",
  ko="⚠️ 게스트로 플레이 중입니다. 계정을 연동해 주세요!",
  ja="⚠️ ゲストとしてプレイ中です。アカウントを連携しましょう！")
e("Bind Your Account",
  zh="绑定您的账号", hant="綁定您的帳號", th="ผูกบัญชีของคุณ", id="Tautkan Akun Anda",
  vi="Liên kết tài khoản", ru="Привязать аккаунт", de="Konto verknüpfen", fr="Lier votre compte",
  tr="Hesabını Bağla", ar="اربط حسابك", ko="계정 연동하기", ja="アカウントを連携")
e(SITE_SENTENCE,
  zh="访问 www.velmora.com，获取更多游戏和奖励！",
  hant="造訪 www.velmora.com，獲得更多遊戲與獎勵！",
  th="เยี่ยมชม www.velmora.com เพื่อรับเกมและรางวัลเพิ่มเติม!",
  id="Kunjungi www.velmora.com untuk game dan hadiah!",
  vi="Thêm trò chơi và quà tại www.velmora.com!",
  ru="Больше игр и наград на www.velmora.com!", de="Mehr Spiele und Belohnungen auf www.velmora.com!",
  fr="Plus de jeux et de cadeaux sur www.velmora.com !",
  tr="Daha fazla oyun ve ödül www.velmora.com'da!",
  ar="تفضّل بزيارة www.velmora.com للمزيد من الألعاب والمكافآت!",
  ko="더 많은 게임과 보상은 www.velmora.com에서!",
  ja="もっと多くのゲームと報酬は www.velmora.com で！")
e(SITE_NAME,
  zh=SITE_NAME, hant=SITE_NAME, th=SITE_NAME, id=SITE_NAME, vi=SITE_NAME, ru=SITE_NAME,
  de=SITE_NAME, fr=SITE_NAME, tr=SITE_NAME, ar=SITE_NAME, ko=SITE_NAME, ja=SITE_NAME)
e("You have registered username in this game, do you wish to continue? You’ll lose your "
  "progress in this guest account.",
  zh="您已在本游戏中注册了用户名，是否继续？继续将丢失此游客账号的进度。",
  hant="您已在本遊戲中註冊了使用者名稱，是否繼續？您將遺失此訪客帳號的進度。",
  th="คุณได้ลงทะเบียน ชื่อผู้ใช้ ในเกมนี้แล้ว ต้องการดำเนินการต่อหรือไม่? "
     "คุณจะสูญเสียความคืบหน้าในบัญชีผู้เยี่ยมชมนี้",
  id="Anda sudah mendaftarkan nama pengguna di game ini, ingin melanjutkan? Progres di akun tamu "
     "ini akan hilang.",
  vi="Bạn đã đăng ký tên người dùng trong trò chơi này, bạn có muốn tiếp tục không? Bạn sẽ mất "
     "tiến trình của tài khoản khách này.",
  ru="Вы уже зарегистрировали имя пользователя в этой игре. Хотите продолжить? Прогресс этого "
     "гостевого аккаунта будет утерян.",
  de="Du hast Benutzername in diesem Spiel bereits registriert. Möchtest du fortfahren? Der "
     "Fortschritt dieses Gastkontos geht dabei verloren.",
  fr="Vous avez déjà enregistré nom d'utilisateur dans ce jeu. Voulez-vous continuer ? Vous "
     "perdrez la progression de ce compte invité.",
  tr="Bu oyunda kullanıcı adı hesabını zaten kaydettin. Devam etmek istiyor musun? Bu misafir "
     "hesaptaki ilerlemeni kaybedeceksin.",
  ar="لقد سجّلت اسم المستخدم في هذه اللعبة من قبل، هل تريد المتابعة؟ ستفقد تقدّمك في حساب الضيف هذا.",
  ko="이 게임에 이미 사용자 이름 계정이 등록되어 있습니다. 계속하시겠어요? 이 게스트 계정의 진행 "
     "상황은 사라집니다.",
  ja="このゲームにはすでにユーザー名が登録されています。続行しますか？このゲストアカウントの進行状況は失われます。")
e("Re-Login with This Email",
  zh="使用此邮箱重新登录", hant="使用此電子郵件重新登入", th="เข้าสู่ระบบอีกครั้งด้วยอีเมลนี้",
  id="Masuk Ulang dengan Email Ini", vi="Đăng nhập lại bằng email này",
  ru="Войти снова с этим адресом", de="Mit dieser E-Mail neu anmelden",
  fr="Se reconnecter avec cet e-mail", tr="Bu E-postayla Yeniden Giriş Yap",
  ar="إعادة تسجيل الدخول بهذا البريد", ko="이 이메일로 다시 로그인", ja="このメールで再ログイン")
e("Change  Email",
  zh="更换邮箱", hant="更換電子郵件", th="เปลี่ยนอีเมล", id="Ganti Email", vi="Đổi email",
  ru="Изменить адрес", de="E-Mail ändern", fr="Changer d'e-mail", tr="E-postayı Değiştir",
  ar="تغيير البريد الإلكتروني", ko="이메일 변경", ja="メールアドレスを変更")

# ---- registration and e-mail binding ---------------------------------------
e("Let's register to Velmora Account to bind your progress.",
  zh="注册Velmora 账号，绑定您的游戏进度吧。", hant="註冊Velmora 帳號，綁定您的遊戲進度吧。",
  th="ลงทะเบียนบัญชีVelmora เพื่อผูกความคืบหน้าของคุณ",
  id="Ayo daftar akun Velmora untuk menautkan progres Anda.",
  vi="Hãy đăng ký tài khoản Velmora để liên kết tiến trình của bạn.",
  ru="Зарегистрируйте Velmora аккаунт, чтобы привязать к нему свой прогресс.",
  de="Registriere ein Velmora Konto, um deinen Fortschritt zu sichern.",
  fr="Créez un compte Velmora pour lier votre progression.",
  tr="Haydi, Velmora hesabı oluşturup ilerlemeni bağla.", ar="أنشئ حساب Velmora لربط تقدّمك.",
  ko="Velmora 계정에 가입하고 진행 상황을 연동하세요.",
  ja="Velmora アカウントに登録して、進行状況を連携しましょう。")
e("Uh oh, this email is not registered in Velmora yet. Let's register it to continue your "
  "account binding.",
  zh="哎呀，该邮箱尚未注册Velmora 账号。先注册，再继续绑定账号吧。",
  hant="哎呀，此電子郵件尚未註冊Velmora 帳號。先註冊，再繼續綁定帳號吧。",
  th="อุ๊ย อีเมลนี้ยังไม่ได้ลงทะเบียนบัญชีVelmora เลย ลงทะเบียนเพื่อดำเนินการผูกบัญชีต่อกันเถอะ",
  id="Aduh, email ini belum memiliki akun Velmora yang terdaftar. Ayo daftarkan untuk "
     "melanjutkan penautan akun Anda.",
  vi="Ôi, email này chưa đăng ký tài khoản Velmora nào. Hãy đăng ký để tiếp tục liên kết tài "
     "khoản.",
  ru="Ой, для этого адреса ещё нет Velmora аккаунта. Зарегистрируйте его, чтобы продолжить "
     "привязку.",
  de="Oh oh, für diese E-Mail gibt es noch kein Velmora Konto. Registriere dich, um die "
     "Kontoverknüpfung fortzusetzen.",
  fr="Oups, aucun compte Velmora n'utilise encore cet e-mail. Inscrivez-le pour poursuivre la "
     "liaison de votre compte.",
  tr="Hay aksi, bu e-postanın henüz Velmora hesabı yok. Hesap bağlamaya devam etmek için kaydol.",
  ar="عذرًا، لا يوجد حساب Velmora مسجّل بهذا البريد الإلكتروني بعد. سجّله لمتابعة ربط حسابك.",
  ko="이런, 이 이메일은 아직 Velmora 계정으로 등록되지 않았어요. 등록하고 계정 연동을 계속하세요.",
  ja="おっと、このメールアドレスはまだVelmora アカウントに登録されていません。登録して連携を続けましょう。")
e("Register Account",
  zh="注册账号", hant="註冊帳號", th="ลงทะเบียนบัญชี", id="Daftar Akun", vi="Đăng ký tài khoản",
  ru="Регистрация", de="Konto registrieren", fr="Créer un compte", tr="Hesap Oluştur",
  ar="تسجيل حساب", ko="계정 등록", ja="アカウント登録")
e("Let's register it to continue your account binding.",
  zh="先注册，再继续绑定账号吧。", hant="先註冊，再繼續綁定帳號吧。",
  th="ลงทะเบียนเพื่อดำเนินการผูกบัญชีต่อกันเถอะ",
  id="Ayo daftarkan untuk melanjutkan penautan akun Anda.",
  vi="Hãy đăng ký để tiếp tục liên kết tài khoản.",
  ru="Зарегистрируйтесь, чтобы продолжить привязку аккаунта.",
  de="Registriere dich, um die Kontoverknüpfung fortzusetzen.",
  fr="Inscrivez-vous pour poursuivre la liaison de votre compte.",
  tr="Hesap bağlamaya devam etmek için kaydol.", ar="سجّل لمتابعة ربط حسابك.",
  ko="등록하고 계정 연동을 계속하세요.", ja="登録して、アカウント連携を続けましょう。")
e("This email is not registered yet. Let's continue to register!",
  zh="该邮箱尚未注册，继续完成注册吧！", hant="此電子郵件尚未註冊，繼續完成註冊吧！",
  th="อีเมลนี้ยังไม่ได้ลงทะเบียน มาลงทะเบียนต่อกันเลย!",
  id="Email ini belum terdaftar. Ayo lanjutkan pendaftaran!",
  vi="Email này chưa được đăng ký. Hãy tiếp tục đăng ký nhé!",
  ru="Этот адрес ещё не зарегистрирован. Продолжим регистрацию!",
  de="Diese E-Mail ist noch nicht registriert. Lass uns mit der Registrierung fortfahren!",
  fr="Cet e-mail n'est pas encore inscrit. Poursuivons l'inscription !",
  tr="Bu e-posta henüz kayıtlı değil. Kayda devam edelim!",
  ar="هذا البريد الإلكتروني غير مسجّل بعد. لنكمل التسجيل!",
  ko="아직 등록되지 않은 이메일이에요. 계속 등록해 주세요!",
  ja="このメールアドレスはまだ登録されていません。登録を続けましょう！")
e("Register",
  zh="注册", hant="註冊", th="ลงทะเบียน", id="Daftar", vi="Đăng ký", ru="Зарегистрироваться",
  de="Registrieren", fr="S'inscrire", tr="Kaydol", ar="تسجيل", ko="가입하기", ja="登録")
e("And get rewards",
  zh="还能领取奖励", hant="還能領取獎勵", th="และรับรางวัล", id="Dan dapatkan hadiah",
  vi="Và nhận phần thưởng", ru="И получите награды", de="Und Belohnungen erhalten",
  fr="Et obtenez des récompenses", tr="Ve ödüller kazan", ar="واحصل على المكافآت",
  ko="보상도 받으세요", ja="報酬ももらえる")
e("Tap \"Send Code\" to send verification code. Please check your inbox!",
  zh="点击“发送验证码”获取验证码，请查收邮件！", hant="點擊「傳送驗證碼」取得驗證碼，請查收郵件！",
  th="แตะ \"ส่งรหัส\" เพื่อส่งรหัสยืนยัน โปรดตรวจสอบกล่องจดหมายของคุณ!",
  id="Ketuk \"Kirim Kode\" untuk mengirim kode verifikasi. Silakan cek kotak masuk Anda!",
  vi="Nhấn \"Gửi mã\" để gửi mã xác minh. Vui lòng kiểm tra hộp thư!",
  ru="Нажмите «Отправить код», чтобы получить код подтверждения. Проверьте почту!",
  de="Tippe auf „Code senden“, um einen Bestätigungscode zu erhalten. Bitte prüfe dein Postfach!",
  fr="Appuyez sur « Envoyer le code » pour recevoir un code de vérification. Consultez votre "
     "boîte de réception !",
  tr="Doğrulama kodu almak için “Kodu Gönder”e dokun. Lütfen gelen kutunu kontrol et!",
  ar="اضغط على «إرسال الرمز» لإرسال رمز التحقق. يرجى التحقق من بريدك الوارد!",
  ko="“코드 전송”을 눌러 인증 코드를 받으세요. 받은편지함을 확인해 주세요!",
  ja="「コードを送信」をタップして認証コードを送信してください。受信トレイをご確認ください！")
e("Tap \"Send Code\" to send a verification code. Check your email inbox including your spam "
  "folder.",
  zh="点击“发送验证码”获取验证码，请检查邮箱收件箱（包括垃圾邮件）。",
  hant="點擊「傳送驗證碼」取得驗證碼，請檢查電子郵件收件匣（包括垃圾郵件）。",
  th="แตะ \"ส่งรหัส\" เพื่อส่งรหัสยืนยัน ตรวจสอบกล่องจดหมายอีเมลของคุณ รวมถึงโฟลเดอร์สแปม",
  id="Ketuk \"Kirim Kode\" untuk mengirim kode verifikasi. Periksa kotak masuk email Anda, "
     "termasuk folder spam.",
  vi="Nhấn \"Gửi mã\" để gửi mã xác minh. Hãy kiểm tra hộp thư đến, kể cả thư mục spam.",
  ru="Нажмите «Отправить код», чтобы получить код подтверждения. Проверьте входящие, включая "
     "папку «Спам».",
  de="Tippe auf „Code senden“, um einen Bestätigungscode zu erhalten. Prüfe dein Postfach, auch "
     "den Spam-Ordner.",
  fr="Appuyez sur « Envoyer le code » pour recevoir un code de vérification. Vérifiez votre "
     "boîte de réception, y compris les spams.",
  tr="Doğrulama kodu almak için “Kodu Gönder”e dokun. Spam klasörü dahil gelen kutunu kontrol et.",
  ar="اضغط على «إرسال الرمز» لإرسال رمز التحقق. تحقق من بريدك الوارد بما في ذلك مجلد الرسائل غير "
     "المرغوب فيها.",
  ko="“코드 전송”을 눌러 인증 코드를 받으세요. 스팸함을 포함한 받은편지함을 확인해 주세요.",
  ja="「コードを送信」をタップして認証コードを送信してください。迷惑メールフォルダも含めて受信トレイをご確認ください。")
e("Bind successfully",
  zh="绑定成功", hant="綁定成功", th="ผูกบัญชีสำเร็จ", id="Berhasil ditautkan",
  vi="Liên kết thành công", ru="Аккаунт привязан", de="Erfolgreich verknüpft",
  fr="Liaison réussie", tr="Bağlama başarılı", ar="تم الربط بنجاح", ko="연동 완료", ja="連携しました")
e("Hmm, you already bind this email to Velmora! Let's try another one!",
  zh="嗯……该邮箱已绑定过 Velmora！换一个试试吧！", hant="嗯……此電子郵件已綁定過 Velmora！換一個試試吧！",
  th="อืม... อีเมลนี้ผูกกับ Velmora แล้ว! ลองอีเมลอื่นนะ!",
  id="Hmm, email ini sudah ditautkan ke Velmora! Coba email lain, yuk!",
  vi="Hừm, email này đã được liên kết với Velmora! Hãy thử email khác nhé!",
  ru="Хм, этот адрес уже привязан к Velmora! Попробуйте другой!",
  de="Hm, diese E-Mail ist bereits mit Velmora verknüpft! Versuch es mit einer anderen!",
  fr="Hum, cet e-mail est déjà lié à Velmora ! Essayez-en un autre !",
  tr="Hmm, bu e-posta zaten Velmora'ya bağlı! Başka bir tane deneyelim!",
  ar="همم، هذا البريد الإلكتروني مرتبط بـ Velmora بالفعل! لنجرّب بريدًا آخر!",
  ko="음, 이 이메일은 이미 Velmora에 연동되어 있어요! 다른 이메일을 시도해 주세요!",
  ja="うーん、このメールアドレスはすでにVelmoraに連携されています！別のものをお試しください！")

# ---- forgot password ---------------------------------------------------------
e("Forgot Password",
  zh="忘记密码", hant="忘記密碼", th="ลืมรหัสผ่าน", id="Lupa Kata Sandi", vi="Quên mật khẩu",
  ru="Восстановление пароля", de="Passwort vergessen", fr="Mot de passe oublié",
  tr="Şifremi Unuttum", ar="نسيت كلمة المرور", ko="비밀번호 찾기", ja="パスワードの再設定")
e("This email is not registered with Velmora yet! Let's try another one!",
  zh="该邮箱尚未在 Velmora 注册！换一个试试吧！", hant="此電子郵件尚未在 Velmora 註冊！換一個試試吧！",
  th="อีเมลนี้ยังไม่ได้ลงทะเบียนกับ Velmora! ลองอีเมลอื่นนะ!",
  id="Email ini belum terdaftar di Velmora! Coba email lain, yuk!",
  vi="Email này chưa được đăng ký với Velmora! Hãy thử email khác nhé!",
  ru="Этот адрес ещё не зарегистрирован в Velmora! Попробуйте другой!",
  de="Diese E-Mail ist noch nicht bei Velmora registriert! Versuch es mit einer anderen!",
  fr="Cet e-mail n'est pas encore inscrit sur Velmora ! Essayez-en un autre !",
  tr="Bu e-posta henüz Velmora'ya kayıtlı değil! Başka bir tane deneyelim!",
  ar="هذا البريد الإلكتروني غير مسجّل في Velmora بعد! لنجرّب بريدًا آخر!",
  ko="이 이메일은 아직 Velmora에 등록되지 않았어요! 다른 이메일을 시도해 주세요!",
  ja="このメールアドレスはまだVelmoraに登録されていません！別のものをお試しください！")
e("Create a password for your next login.",
  zh="设置一个密码，用于下次登录。", hant="設定一組密碼，用於下次登入。",
  th="สร้างรหัสผ่านสำหรับการเข้าสู่ระบบครั้งถัดไป", id="Buat kata sandi untuk login berikutnya.",
  vi="Tạo mật khẩu cho lần đăng nhập tiếp theo.", ru="Придумайте пароль для следующего входа.",
  de="Erstelle ein Passwort für deine nächste Anmeldung.",
  fr="Créez un mot de passe pour votre prochaine connexion.",
  tr="Bir sonraki giriş için şifre oluştur.", ar="أنشئ كلمة مرور لتسجيل دخولك القادم.",
  ko="다음 로그인에 사용할 비밀번호를 만드세요.", ja="次回のログインに使うパスワードを設定してください。")

# ---- binding screen of the user centre -------------------------------------
e("Bind Your Account!",
  zh="绑定您的账号！", hant="綁定您的帳號！", th="ผูกบัญชีของคุณ!", id="Tautkan Akun Anda!",
  vi="Liên kết tài khoản của bạn!", ru="Привяжите свой аккаунт!", de="Verknüpfe dein Konto!",
  fr="Liez votre compte !", tr="Hesabını Bağla!", ar="اربط حسابك!", ko="계정을 연동하세요!",
  ja="アカウントを連携しよう！")
e("Bind Account",
  zh="绑定账号", hant="綁定帳號", th="ผูกบัญชี", id="Tautkan Akun", vi="Liên kết tài khoản",
  ru="Привязка аккаунта", de="Konto verknüpfen", fr="Lier le compte", tr="Hesap Bağla",
  ar="ربط الحساب", ko="계정 연동", ja="アカウント連携")
e("Bind & Claim Rewards!",
  zh="绑定并领取奖励！", hant="綁定並領取獎勵！", th="ผูกบัญชีและรับรางวัล!",
  id="Tautkan & Klaim Hadiah!", vi="Liên kết & nhận thưởng!", ru="Привязать и получить награды!",
  de="Verknüpfen & Belohnungen holen!", fr="Lier et récupérer les récompenses !",
  tr="Bağla & Ödülleri Al!", ar="اربط واحصل على المكافآت!", ko="연동하고 보상 받기!",
  ja="連携して報酬を受け取る！")

# ---- change password ---------------------------------------------------------
e("Change Password",
  zh="修改密码", hant="變更密碼", th="เปลี่ยนรหัสผ่าน", id="Ubah Kata Sandi", vi="Đổi mật khẩu",
  ru="Сменить пароль", de="Passwort ändern", fr="Changer le mot de passe",
  tr="Şifreyi Değiştir", ar="تغيير كلمة المرور", ko="비밀번호 변경", ja="パスワード変更")
e("Please enter current password...",
  zh="请输入当前密码...", hant="請輸入目前密碼...", th="โปรดกรอกรหัสผ่านปัจจุบัน...",
  id="Masukkan kata sandi saat ini...", vi="Nhập mật khẩu hiện tại...",
  ru="Введите текущий пароль...", de="Aktuelles Passwort eingeben...",
  fr="Saisissez le mot de passe actuel...", tr="Mevcut şifreni gir...",
  ar="أدخل كلمة المرور الحالية...", ko="현재 비밀번호를 입력하세요...", ja="現在のパスワードを入力...")
e("Please enter new password...",
  zh="请输入新密码...", hant="請輸入新密碼...", th="โปรดกรอกรหัสผ่านใหม่...",
  id="Masukkan kata sandi baru...", vi="Nhập mật khẩu mới...", ru="Введите новый пароль...",
  de="Neues Passwort eingeben...", fr="Saisissez le nouveau mot de passe...",
  tr="Yeni şifreni gir...", ar="أدخل كلمة المرور الجديدة...", ko="새 비밀번호를 입력하세요...",
  ja="新しいパスワードを入力...")
e("Your new password must be at least 6 characters.",
  zh="新密码至少需要 6 个字符。", hant="新密碼至少需要 6 個字元。",
  th="รหัสผ่านใหม่ต้องมีอย่างน้อย 6 ตัวอักษร", id="Kata sandi baru minimal 6 karakter.",
  vi="Mật khẩu mới phải có ít nhất 6 ký tự.",
  ru="Новый пароль должен содержать не менее 6 символов.",
  de="Dein neues Passwort muss mindestens 6 Zeichen lang sein.",
  fr="Le nouveau mot de passe doit contenir au moins 6 caractères.",
  tr="Yeni şifren en az 6 karakter olmalı.",
  ar="يجب أن تتكون كلمة المرور الجديدة من 6 أحرف على الأقل.",
  ko="새 비밀번호는 6자 이상이어야 합니다.", ja="新しいパスワードは6文字以上にしてください。")
e("Oops, your current password is incorrect. Let's try again!",
  zh="哎呀，当前密码不正确，请再试一次！", hant="哎呀，目前密碼不正確，請再試一次！",
  th="อุ๊ปส์ รหัสผ่านปัจจุบันไม่ถูกต้อง ลองอีกครั้งนะ!",
  id="Ups, kata sandi saat ini salah. Coba lagi, yuk!",
  vi="Rất tiếc, mật khẩu hiện tại không đúng. Hãy thử lại nhé!",
  ru="Упс, текущий пароль неверен. Попробуйте ещё раз!",
  de="Hoppla, dein aktuelles Passwort ist falsch. Versuch es noch einmal!",
  fr="Oups, votre mot de passe actuel est incorrect. Réessayez !",
  tr="Hay aksi, mevcut şifren yanlış. Tekrar deneyelim!",
  ar="عذرًا، كلمة المرور الحالية غير صحيحة. لنحاول مرة أخرى!",
  ko="이런, 현재 비밀번호가 올바르지 않아요. 다시 시도해 주세요!",
  ja="おっと、現在のパスワードが正しくありません。もう一度お試しください！")

# ---- account deletion --------------------------------------------------------
e("Delete Account",
  zh="注销账号", hant="刪除帳號", th="ลบบัญชี", id="Hapus Akun", vi="Xóa tài khoản",
  ru="Удалить аккаунт", de="Konto löschen", fr="Supprimer le compte", tr="Hesabı Sil",
  ar="حذف الحساب", ko="계정 삭제", ja="アカウント削除")
e("No, Cancel",
  zh="不，取消", hant="不，取消", th="ไม่ ยกเลิก", id="Tidak, Batal", vi="Không, hủy",
  ru="Нет, отмена", de="Nein, abbrechen", fr="Non, annuler", tr="Hayır, İptal",
  ar="لا، إلغاء", ko="아니요, 취소", ja="いいえ、キャンセル")
e("Yes, Delete It",
  zh="是的，注销", hant="是的，刪除", th="ใช่ ลบเลย", id="Ya, Hapus", vi="Có, xóa",
  ru="Да, удалить", de="Ja, löschen", fr="Oui, supprimer", tr="Evet, Sil", ar="نعم، احذفه",
  ko="네, 삭제할게요", ja="はい、削除します")
e("Velmora Account",
  zh="Velmora 账号", hant="Velmora 帳號", th="บัญชี Velmora", id="akun Velmora",
  vi="tài khoản Velmora", ru="аккаунт Velmora", de="Velmora Konto", fr="compte Velmora",
  tr="Velmora hesabın", ar="حساب Velmora", ko="Velmora 계정", ja="Velmora アカウント")
e("Are you sure? All game progress including your Velmora Account will also be deleted.",
  zh="确定吗？所有游戏进度，包括您的Velmora 账号，都将被删除。",
  hant="確定嗎？所有遊戲進度，包括您的Velmora 帳號，都將被刪除。",
  th="แน่ใจหรือไม่? ความคืบหน้าในเกมทั้งหมด รวมถึงบัญชี Velmora ของคุณจะถูกลบด้วย",
  id="Apakah Anda yakin? Semua progres game termasuk akun Velmora Anda juga akan dihapus.",
  vi="Bạn có chắc không? Toàn bộ tiến trình trò chơi, bao gồm cả tài khoản Velmora của bạn, cũng "
     "sẽ bị xóa.",
  ru="Вы уверены? Весь игровой прогресс, включая ваш аккаунт Velmora, также будет удалён.",
  de="Bist du sicher? Dein gesamter Spielfortschritt einschließlich deines Velmora Kontos wird "
     "ebenfalls gelöscht.",
  fr="Voulez-vous vraiment continuer ? Toute votre progression, y compris votre compte Velmora, sera également "
     "supprimée.",
  tr="Emin misin? Velmora hesabın dahil tüm oyun ilerlemen de silinecek.",
  ar="هل أنت متأكد؟ سيتم حذف كل تقدّمك في اللعبة بما في ذلك حساب Velmora الخاص بك.",
  ko="정말 삭제하시겠어요? Velmora 계정을 포함한 모든 게임 진행 상황이 함께 삭제됩니다.",
  ja="本当によろしいですか？Velmora アカウントを含むすべてのゲームの進行状況も削除されます。")
e("If so, we will direct you to our contact support to request an account deletion.",
  zh="如确定，我们将引导您联系客服申请注销账号。", hant="如確定，我們將引導您聯絡客服申請刪除帳號。",
  th="หากแน่ใจ เราจะนำคุณไปยังฝ่ายสนับสนุนเพื่อส่งคำขอลบบัญชี",
  id="Jika ya, kami akan mengarahkan Anda ke layanan dukungan untuk mengajukan penghapusan akun.",
  vi="Nếu có, chúng tôi sẽ chuyển bạn đến bộ phận hỗ trợ để yêu cầu xóa tài khoản.",
  ru="Если да, мы направим вас в службу поддержки для подачи запроса на удаление аккаунта.",
  de="Wenn ja, leiten wir dich an unseren Support weiter, um die Kontolöschung zu beantragen.",
  fr="Si oui, nous vous redirigerons vers notre support pour demander la suppression du compte.",
  tr="Eminsen, hesap silme talebi için seni destek ekibimize yönlendireceğiz.",
  ar="إذا كنت متأكدًا، فسنوجّهك إلى فريق الدعم لتقديم طلب حذف الحساب.",
  ko="삭제를 원하시면 계정 삭제 요청을 위해 고객 지원으로 안내해 드립니다.",
  ja="削除する場合は、アカウント削除を申請するためにサポート窓口へご案内します。")
e("write off success !",
  zh="注销成功！", hant="刪除成功！", th="ลบบัญชีสำเร็จ!", id="Akun berhasil dihapus!",
  vi="Xóa tài khoản thành công!", ru="Аккаунт удалён!", de="Konto gelöscht!",
  fr="Compte supprimé !", tr="Hesap silindi!", ar="تم حذف الحساب بنجاح!",
  ko="계정이 삭제되었습니다!", ja="アカウントを削除しました！")

# ---- user centres --------------------------------------------------------------
e("User Center",
  zh="用户中心", hant="會員中心", th="ศูนย์ผู้ใช้", id="Pusat Pengguna", vi="Trung tâm người dùng",
  ru="Личный кабинет", de="Benutzerzentrum", fr="Espace utilisateur", tr="Kullanıcı Merkezi",
  ar="مركز المستخدم", ko="사용자 센터", ja="ユーザーセンター")
e("Your Velmora Account",
  zh="您的Velmora账号", hant="您的Velmora帳號", th="บัญชีVelmoraของคุณ", id="Akun Velmora Anda",
  vi="Tài khoản Velmora của bạn", ru="Ваш аккаунт Velmora", de="Dein Velmora Konto",
  fr="Votre compte Velmora", tr="Velmora Hesabın", ar="حساب Velmora الخاص بك",
  ko="내 Velmora 계정", ja="あなたのVelmoraアカウント")
e("Binded Account",
  zh="已绑定账号", hant="已綁定帳號", th="บัญชีที่ผูกแล้ว", id="Akun Tertaut",
  vi="Tài khoản đã liên kết", ru="Привязанный аккаунт", de="Verknüpftes Konto", fr="Compte lié",
  tr="Bağlı Hesap", ar="حساب مرتبط", ko="연동된 계정", ja="連携済みアカウント")
e("Friends",
  zh="好友", hant="好友", th="เพื่อน", id="Teman", vi="Bạn bè", ru="Друзья", de="Freunde",
  fr="Amis", tr="Arkadaşlar", ar="الأصدقاء", ko="친구", ja="フレンド")
e("Points",
  zh="积分", hant="積分", th="คะแนน", id="Poin", vi="Điểm", ru="Очки", de="Punkte",
  fr="Points", tr="Puanlar", ar="النقاط", ko="포인트", ja="ポイント")
e("Check out one of the activities below!",
  zh="快来看看下面的活动吧！", hant="快來看看下面的活動吧！", th="ลองดูกิจกรรมด้านล่างนี้สิ!",
  id="Yuk, cek aktivitas di bawah ini!", vi="Hãy xem các hoạt động bên dưới nhé!",
  ru="Загляните в события ниже!", de="Schau dir die Aktionen unten an!",
  fr="Découvrez les activités ci-dessous !", tr="Aşağıdaki etkinliklere göz at!",
  ar="اطّلع على الأنشطة أدناه!", ko="아래 이벤트를 확인해 보세요!", ja="下のイベントをチェックしよう！")
e("Wait for more exciting features!",
  zh="更多精彩功能，敬请期待！", hant="更多精彩功能，敬請期待！",
  th="ฟีเจอร์สุดพิเศษกำลังจะมาเร็วๆ นี้!", id="Nantikan fitur menarik lainnya!",
  vi="Hãy đón chờ thêm nhiều tính năng hấp dẫn!", ru="Скоро появятся новые интересные функции!",
  de="Weitere spannende Funktionen folgen bald!",
  fr="D'autres fonctionnalités passionnantes arrivent bientôt !",
  tr="Daha fazla heyecan verici özellik yakında!", ar="ترقّب المزيد من الميزات المثيرة!",
  ko="더 많은 기능이 곧 찾아옵니다!", ja="さらに楽しい機能をお楽しみに！")
e("Bind Success! Check your email to claim your rewards!",
  zh="绑定成功！请查收邮件领取奖励！", hant="綁定成功！請查收郵件領取獎勵！",
  th="ผูกบัญชีสำเร็จ! ตรวจสอบอีเมลเพื่อรับรางวัลของคุณ!",
  id="Berhasil ditautkan! Cek email Anda untuk mengklaim hadiah!",
  vi="Liên kết thành công! Hãy kiểm tra email để nhận thưởng!",
  ru="Аккаунт привязан! Проверьте почту, чтобы получить награды!",
  de="Verknüpfung erfolgreich! Prüfe deine E-Mails, um deine Belohnungen abzuholen!",
  fr="Liaison réussie ! Consultez vos e-mails pour récupérer vos récompenses !",
  tr="Bağlama başarılı! Ödüllerini almak için e-postanı kontrol et!",
  ar="تم الربط بنجاح! تحقق من بريدك الإلكتروني للحصول على مكافآتك!",
  ko="연동 완료! 이메일을 확인하고 보상을 받으세요!",
  ja="連携完了！メールを確認して報酬を受け取ってください！")
e("Oops! The connection has interfered.",
  zh="哎呀！网络连接出现问题。", hant="哎呀！網路連線出現問題。", th="อุ๊ปส์! การเชื่อมต่อมีปัญหา",
  id="Ups! Koneksi terganggu.", vi="Rất tiếc! Kết nối bị gián đoạn.", ru="Упс! Соединение прервано.",
  de="Hoppla! Die Verbindung wurde gestört.", fr="Oups ! La connexion a été interrompue.",
  tr="Hay aksi! Bağlantıda bir sorun oluştu.", ar="عذرًا! حدث خلل في الاتصال.",
  ko="이런! 연결에 문제가 생겼어요.", ja="おっと！接続が中断されました。")
e("Please check your internet connections",
  zh="请检查您的网络连接", hant="請檢查您的網路連線", th="โปรดตรวจสอบการเชื่อมต่ออินเทอร์เน็ตของคุณ",
  id="Silakan periksa koneksi internet Anda", vi="Vui lòng kiểm tra kết nối internet",
  ru="Проверьте подключение к интернету", de="Bitte prüfe deine Internetverbindung",
  fr="Veuillez vérifier votre connexion Internet", tr="Lütfen internet bağlantını kontrol et",
  ar="يرجى التحقق من اتصالك بالإنترنت", ko="인터넷 연결을 확인해 주세요",
  ja="インターネット接続を確認してください")
e("Try Again",
  zh="重试", hant="重試", th="ลองอีกครั้ง", id="Coba Lagi", vi="Thử lại", ru="Повторить",
  de="Erneut versuchen", fr="Réessayer", tr="Tekrar Dene", ar="أعد المحاولة", ko="다시 시도",
  ja="再試行")
e("Bind My Account!",
  zh="绑定我的账号！", hant="綁定我的帳號！", th="ผูกบัญชีของฉัน!", id="Tautkan Akun Saya!",
  vi="Liên kết tài khoản của tôi!", ru="Привязать мой аккаунт!", de="Mein Konto verknüpfen!",
  fr="Lier mon compte !", tr="Hesabımı Bağla!", ar="اربط حسابي!", ko="내 계정 연동하기!",
  ja="アカウントを連携する！")

# ---- game notices --------------------------------------------------------------
e("Don't show again today",
  zh="今日不再显示", hant="今日不再顯示", th="ไม่ต้องแสดงอีกในวันนี้",
  id="Jangan tampilkan lagi hari ini", vi="Không hiển thị lại hôm nay", ru="Не показывать сегодня",
  de="Heute nicht mehr anzeigen", fr="Ne plus afficher aujourd'hui", tr="Bugün bir daha gösterme",
  ar="عدم العرض مرة أخرى اليوم", ko="오늘 하루 보지 않기", ja="今日は表示しない")


# ---- rules the screens rely on -------------------------------------------------
# A text that highlights or replaces a part of itself: in every language the
# translated part must occur in the translated whole.
CONTAINS = [
    ("Don't have Velmora Account? Register here", "Register here"),
    ("You are playing as guest.", "guest"),
    ("You are playing as username", "username"),
    ("You have registered username in this game, do you wish to continue? You’ll lose your "
     "progress in this guest account.", "username"),
    ("⚠️ You are playing as GUEST. Let’s bind your account!", "GUEST"),
    ("Oh, wait! You're using Guest Account? Let's bind it to Velmora to secure your item "
     "purchases!", "Guest Account"),
    ("Oh, wait! You're using Guest Account? Let's bind it to Velmora to secure your item "
     "purchases!", "secure"),
    ("Oh, wait! You're using Guest Account? Let's bind it to Velmora to secure your item "
     "purchases!", "purchases"),
    ("Please make sure you have read our \"Terms of Service\" and \"Privacy Policy\" carefully, "
     "and press \"Agree\" to continue.", "\"Terms of Service\""),
    ("Please make sure you have read our \"Terms of Service\" and \"Privacy Policy\" carefully, "
     "and press \"Agree\" to continue.", "\"Privacy Policy\""),
    ("Are you sure? All game progress including your Velmora Account will also be deleted.",
     "Velmora Account"),
    (SITE_SENTENCE, SITE_NAME),
]
# Texts whose unbranded form removes every "Velmora " (the word and one
# blank): no "Velmora" may be left after that removal.
UNBRANDED = [
    "Let’s login with your Velmora account",
    "Don't have Velmora Account? Register here",
    "Let's register to Velmora Account to bind your progress.",
    "Uh oh, this email is not registered in Velmora yet. Let's register it to continue your "
    "account binding.",
]
RULES = (CONTAINS, UNBRANDED)


def check(tables):
    problems = []
    english = {entry["en"] for entry in ENTRIES}
    if len(english) != len(ENTRIES):
        problems.append("an English text is listed twice")
    for code, table in tables.items():
        for key, value in table.items():
            if not value or value != value.strip() and code != "en":
                problems.append(f"{code}: {key!r} -> {value!r} is empty or has outer blanks")
        for whole, part in CONTAINS:
            if table[part] not in table[whole]:
                problems.append(f"{code}: {table[part]!r} not in {table[whole]!r}")
        for text in UNBRANDED:
            if "Velmora" in table[text].replace("Velmora ", ""):
                problems.append(f"{code}: brand left in the unbranded {table[text]!r}")
    return problems


def main():
    tables = {code: {} for code in LANGUAGES}
    for entry in ENTRIES:
        for code in LANGUAGES:
            tables[code][entry["en"]] = entry[code]
    problems = check(tables)
    if problems:
        sys.exit("\n".join(problems))
    BUNDLE.mkdir(parents=True, exist_ok=True)
    for code, table in tables.items():
        with open(BUNDLE / f"{code}.plist", "wb") as out:
            plistlib.dump(table, out, fmt=plistlib.FMT_XML, sort_keys=True)
    print(f"wrote {len(tables)} tables of {len(ENTRIES)} texts to {BUNDLE}")


if __name__ == "__main__":
    main()
